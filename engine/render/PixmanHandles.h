#pragma once

#include <memory>

// pixman's image handle, declared as pixman.h declares it, so that headers holding one need not
// include pixman.h.
typedef union pixman_image pixman_image_t;

namespace engine {
namespace pixman {

struct ImageUnref {
    void operator()(pixman_image_t* image) const;
};

// Owning handle; drops its reference to the pixman image when it goes out of scope.
using Image = std::unique_ptr<pixman_image_t, ImageUnref>;

}  // namespace pixman
}  // namespace engine
