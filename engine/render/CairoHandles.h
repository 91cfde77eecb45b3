#pragma once

#include <memory>

// cairo's handle types, declared as cairo.h declares them, so that headers holding handles need
// not include cairo.h.
typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_pattern cairo_pattern_t;

namespace engine {
namespace cairo {

struct ContextDestroy {
    void operator()(cairo_t* context) const;
};
// Flushes before destroying: what cairo drew must be in the pixels before the surface goes.
struct SurfaceDestroy {
    void operator()(cairo_surface_t* surface) const;
};
struct PatternDestroy {
    void operator()(cairo_pattern_t* pattern) const;
};

// Owning handles; each destroys its cairo object when it goes out of scope.
using Context = std::unique_ptr<cairo_t, ContextDestroy>;
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDestroy>;
using Pattern = std::unique_ptr<cairo_pattern_t, PatternDestroy>;

}  // namespace cairo
}  // namespace engine
