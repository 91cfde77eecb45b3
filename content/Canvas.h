#pragma once

#include <cairo.h>

#include <string>

#include "engine/render/CairoHandles.h"

namespace content {

// A cairo image surface with its drawing context, both owned. Drawing happens in a space whose
// origin is the picture's centre with y up, so a part drawn for a bone uses the bone's own
// coordinates (a bone's picture is anchored at its middle).
class Canvas {
public:
    // Width and height in pixels (at least 1). The surface starts transparent.
    Canvas(int width, int height);

    int width() const { return _width; }
    int height() const { return _height; }
    // The context, already moved to centre-origin, y-up space. Valid while the canvas lives.
    cairo_t* cr() const { return _cr.get(); }
    cairo_surface_t* surface() const { return _surface.get(); }

    // Premultiplied ARGB of pixel (x, y), y counted from the top row.
    unsigned pixel(int x, int y) const;
    // The smallest box holding every pixel with alpha, as top-left x, y and size; an empty
    // picture gives a 1 x 1 box at its centre so every frame keeps a size.
    void opaqueBox(int& x, int& y, int& w, int& h) const;
    // The picture as PNG bytes.
    std::string png() const;

    // Drawing helpers in canvas space (y up). Colours are 0xRRGGBB.
    void setColor(unsigned rgb, double alpha = 1.0) const;
    void fillPath(unsigned rgb, double alpha = 1.0) const;
    // Fills the current path and strokes its outline (width in pixels) in a darker shade.
    void fillAndOutline(unsigned rgb, double outline = 2.0) const;
    void roundedRect(double x, double y, double w, double h, double r) const;
    void ellipse(double cx, double cy, double rx, double ry) const;

    static unsigned darker(unsigned rgb, double factor = 0.7);
    static unsigned lighter(unsigned rgb, double factor = 0.4);

private:
    int _width = 0, _height = 0;
    // The context is declared after its surface, so it goes first.
    engine::cairo::Surface _surface;
    engine::cairo::Context _cr;
};

}  // namespace content
