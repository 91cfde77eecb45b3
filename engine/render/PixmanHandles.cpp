/*
 * Releases an owning handle's pixman reference here, where pixman.h is included.
 */
#include "engine/render/PixmanHandles.h"

#include <pixman.h>

namespace engine {
namespace pixman {

void ImageUnref::operator()(pixman_image_t* image) const { pixman_image_unref(image); }

}  // namespace pixman
}  // namespace engine
