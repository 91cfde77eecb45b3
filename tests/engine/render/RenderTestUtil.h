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
