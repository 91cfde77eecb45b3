/*
 * Implements the deleters behind the owning cairo handles, each giving back the one reference its
 * handle holds.
 */
#include "engine/render/CairoHandles.h"

#include <cairo.h>

namespace engine {
namespace cairo {

void ContextDestroy::operator()(cairo_t* context) const { cairo_destroy(context); }

void SurfaceDestroy::operator()(cairo_surface_t* surface) const {
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
}

void PatternDestroy::operator()(cairo_pattern_t* pattern) const { cairo_pattern_destroy(pattern); }

}  // namespace cairo
}  // namespace engine
