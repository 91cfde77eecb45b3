/*
 * Draws pictures with cairo and reads them back as pixels, as a bounding box or as PNG bytes. The
 * constructor sets up the centred, y-up space once; the path helpers add shapes in that space, and
 * the fill helpers then paint and clear the current path. Reading works on the raw surface
 * instead, with rows counted from the top.
 */
#include "content/Canvas.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace content {

namespace {

// Cairo hands over the PNG in pieces, so each one is appended to the string behind closure.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

Canvas::Canvas(int width, int height) : _width(std::max(1, width)), _height(std::max(1, height)) {
    _surface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, _width, _height));
    _cr.reset(cairo_create(_surface.get()));
    // The move comes before the flip, so it counts in pixels. On a 100 x 60 canvas (10, 20) lands
    // on pixel position (60, 10).
    cairo_translate(_cr.get(), _width / 2.0, _height / 2.0);
    cairo_scale(_cr.get(), 1, -1);
    cairo_set_line_join(_cr.get(), CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(_cr.get(), CAIRO_LINE_CAP_ROUND);
}

// There is no range check: x and y must lie inside the picture.
unsigned Canvas::pixel(int x, int y) const {
    cairo_surface_flush(_surface.get());
    const unsigned char* data = cairo_image_surface_get_data(_surface.get());
    const int stride = cairo_image_surface_get_stride(_surface.get());
    return *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
}

void Canvas::opaqueBox(int& x, int& y, int& w, int& h) const {
    cairo_surface_flush(_surface.get());
    const unsigned char* data = cairo_image_surface_get_data(_surface.get());
    const int stride = cairo_image_surface_get_stride(_surface.get());
    // The limits start inside out, so the first pixel found sets all four, and maxX stays -1 when
    // there is none.
    int minX = _width, minY = _height, maxX = -1, maxY = -1;
    for (int row = 0; row < _height; ++row) {
        const uint32_t* line = reinterpret_cast<const uint32_t*>(data + row * stride);
        for (int col = 0; col < _width; ++col) {
            if ((line[col] >> 24) == 0) continue;
            minX = std::min(minX, col);
            maxX = std::max(maxX, col);
            minY = std::min(minY, row);
            maxY = std::max(maxY, row);
        }
    }
    if (maxX < 0) {
        x = _width / 2;
        y = _height / 2;
        w = h = 1;
        return;
    }
    x = minX;
    y = minY;
    // Both ends belong to the box: columns 3 to 7 give a width of 5.
    w = maxX - minX + 1;
    h = maxY - minY + 1;
}

std::string Canvas::png() const {
    std::string bytes;
    cairo_surface_flush(_surface.get());
    cairo_surface_write_to_png_stream(_surface.get(), appendBytes, &bytes);
    return bytes;
}

void Canvas::setColor(unsigned rgb, double alpha) const {
    cairo_set_source_rgba(_cr.get(), ((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0,
                          alpha);
}

void Canvas::fillPath(unsigned rgb, double alpha) const {
    setColor(rgb, alpha);
    cairo_fill(_cr.get());
}

void Canvas::fillAndOutline(unsigned rgb, double outline) const {
    setColor(rgb);
    // Keeps the path for the stroke below, which then clears it. Half of the outline's width falls
    // outside the shape.
    cairo_fill_preserve(_cr.get());
    setColor(darker(rgb, 0.6));
    cairo_set_line_width(_cr.get(), outline);
    cairo_stroke(_cr.get());
}

void Canvas::roundedRect(double x, double y, double w, double h, double r) const {
    // A radius above half the shorter side would make the corners overlap: 20 x 10 with r 8 uses
    // 5.
    r = std::min(r, std::min(w, h) / 2);
    // Without a new sub-path cairo would draw a line from the current point to the first arc.
    cairo_new_sub_path(_cr.get());
    cairo_arc(_cr.get(), x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(_cr.get(), x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(_cr.get(), x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(_cr.get(), x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(_cr.get());
}

void Canvas::ellipse(double cx, double cy, double rx, double ry) const {
    cairo_save(_cr.get());
    cairo_translate(_cr.get(), cx, cy);
    // A zero radius would give a scale cairo cannot invert and put the context into an error
    // state.
    cairo_scale(_cr.get(), std::max(rx, 0.01), std::max(ry, 0.01));
    cairo_new_sub_path(_cr.get());
    cairo_arc(_cr.get(), 0, 0, 1, 0, 2 * M_PI);
    // Restoring brings back the old scale but keeps the path, so a later stroke has an even width.
    cairo_restore(_cr.get());
}

// Fractions are cut off: 0xFF8000 at 0.7 gives 0xB25900. The factor must stay within 0 to 1, as a
// larger result would wrap at 256.
unsigned Canvas::darker(unsigned rgb, double factor) {
    auto ch = [&](int shift) { return unsigned(((rgb >> shift) & 255) * factor) & 255; };
    return (ch(16) << 16) | (ch(8) << 8) | ch(0);
}

// Moves each channel towards 255 by the given share: 0x400000 at 0.4 gives 0x8C6666.
unsigned Canvas::lighter(unsigned rgb, double factor) {
    auto ch = [&](int shift) {
        const unsigned c = (rgb >> shift) & 255;
        return unsigned(c + (255 - c) * factor) & 255;
    };
    return (ch(16) << 16) | (ch(8) << 8) | ch(0);
}

}  // namespace content
