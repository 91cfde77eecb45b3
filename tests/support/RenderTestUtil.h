#pragma once

#include <cstdint>
#include <initializer_list>

#include "engine/render/Image.h"

namespace rendertest {

// Premultiplied pixel from straight channel values.
inline uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    auto pm = [a](uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (pm(r) << 16) | (pm(g) << 8) | pm(b);
}

// An image from premultiplied pixels listed row by row from the top.
inline engine::Image makeImage(int w, int h, std::initializer_list<uint32_t> pixels) {
    engine::Image image(w, h);
    int i = 0;
    for (uint32_t p : pixels) image.data()[i++] = p;
    return image;
}

// Straight alpha of a premultiplied pixel, and its channels.
inline uint32_t alphaOf(uint32_t p) { return p >> 24; }
inline uint32_t redOf(uint32_t p) { return (p >> 16) & 0xff; }
inline uint32_t greenOf(uint32_t p) { return (p >> 8) & 0xff; }
inline uint32_t blueOf(uint32_t p) { return p & 0xff; }

}  // namespace rendertest

#include <string>

#include "engine/base/AffineTransform.h"
#include "engine/node/Node.h"
#include "engine/render/CairoRenderer.h"

namespace rendertest {

// Draws `node` (with its children) onto a transparent w x h target, one pixel per point.
inline engine::Image drawNode(engine::Node* node, int w, int h) {
    engine::Image target(w, h);
    engine::CairoRenderer r(target, 1, 1, float(h));
    node->visit(r, engine::AffineTransform::IDENTITY);
    return target;
}

// The pixel under a design point (y up) of an image drawn one pixel per point.
inline uint32_t at(const engine::Image& image, float x, float y) {
    return image.pixel(int(x), image.height() - 1 - int(y));
}

// A 4x4 picture of four 2x2 quadrants: red top-left, green top-right, blue bottom-left,
// white bottom-right; saved as PNG at `path`.
inline bool writeQuadrants(const std::string& path) {
    engine::Image image(4, 4);
    const uint32_t c[4] = {0xffff0000u, 0xff00ff00u, 0xff0000ffu, 0xffffffffu};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) image.data()[y * 4 + x] = c[(y / 2) * 2 + x / 2];
    return image.savePNG(path);
}

constexpr uint32_t RED = 0xffff0000u, GREEN = 0xff00ff00u, BLUE = 0xff0000ffu, WHITE = 0xffffffffu;

}  // namespace rendertest
