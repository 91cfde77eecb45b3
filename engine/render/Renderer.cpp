#include "engine/render/Renderer.h"

#include <cairo.h>

#include "engine/render/Image.h"

namespace engine {

namespace {

cairo_t* cr(void* p) { return static_cast<cairo_t*>(p); }

// Node transforms are in points with y up; cairo wants target pixels with y down.
cairo_matrix_t baseMatrix(float sx, float sy, float heightPoints) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, sx, 0, 0, -sy, 0, double(heightPoints) * sy);
    return m;
}

}  // namespace

Renderer::Renderer(Image& target, float scaleX, float scaleY, float targetHeightPoints)
    : _target(target), _scaleX(scaleX), _scaleY(scaleY), _heightPoints(targetHeightPoints) {
    // An empty target still gets a valid (1x1, unused) surface so every call is harmless.
    cairo_surface_t* surface =
        target.empty()
            ? cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1)
            : cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(target.data()),
                                                  CAIRO_FORMAT_ARGB32, target.width(), target.height(),
                                                  target.stride());
    _surface = surface;
    _cr = cairo_create(surface);
}

Renderer::~Renderer() {
    cairo_destroy(cr(_cr));
    cairo_surface_t* surface = static_cast<cairo_surface_t*>(_surface);
    // Pixels drawn by cairo must be in the Image before the surface goes away.
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
}

void Renderer::clear(const Color4B& color) {
    cairo_t* c = cr(_cr);
    cairo_save(c);
    cairo_identity_matrix(c);
    cairo_reset_clip(c);
    cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(c, color.r / 255.0, color.g / 255.0, color.b / 255.0, color.a / 255.0);
    cairo_paint(c);
    cairo_restore(c);
}

void Renderer::applyTransform(const AffineTransform& t) {
    cairo_matrix_t base = baseMatrix(_scaleX, _scaleY, _heightPoints);
    cairo_matrix_t node;
    cairo_matrix_init(&node, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_matrix_t m;
    // Node first, then the base: point -> design -> pixels.
    cairo_matrix_multiply(&m, &node, &base);
    cairo_set_matrix(cr(_cr), &m);
}

void Renderer::fillRect(const AffineTransform& transform, const Rect& rect, const Color4F& color) {
    if (color.a <= 0 || rect.size.width == 0 || rect.size.height == 0) return;
    cairo_t* c = cr(_cr);
    applyTransform(transform);
    cairo_set_source_rgba(c, color.r, color.g, color.b, color.a);
    cairo_rectangle(c, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    cairo_fill(c);
}

}  // namespace engine
