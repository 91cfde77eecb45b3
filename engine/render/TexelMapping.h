#pragma once

#include "engine/render/Renderer.h"

namespace engine {

// An affine map in cairo's order (x' = xx x + xy y + x0, y' = yx x + yy y + y0).
struct TexelMatrix {
    double xx = 1, yx = 0, xy = 0, yy = 1, x0 = 0, y0 = 0;
};

// Node space -> level-0 texel space of the quad (origin top-left, y down). For a frame stored
// turned clockwise, image (u, v-up) lands at atlas (X + v, Y + u).
TexelMatrix nodeToTexel(const TextureQuad& q);

}  // namespace engine
