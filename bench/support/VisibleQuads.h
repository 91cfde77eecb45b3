#pragma once

#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/base/Types.h"
#include "engine/render/CairoRenderer.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"

namespace benchsupport {

// The quads one frame of the running scene draws that meet the frame: those whose pixels fall
// inside the frame and inside the rectangle of every clipping layout they are drawn under. A
// quad partly outside a clip is cut to it (axis-aligned ones; others are kept whole), so a
// plain replay of them draws the frame's picture and no more. The textures are held, so the
// replay may run after the nodes that drew them ended.
struct VisibleQuads {
    std::vector<engine::DrawnQuad> quads;
    std::vector<engine::RefPtr<engine::Texture2D>> held;
    size_t recorded = 0;  // every quad the frame drew
    size_t cut = 0;       // of the visible ones, cut to a clip
};

// Draws the running scene into `frame` (cleared to `clear`; 1 pixel a point, y flipped against
// the frame's height) and answers what met the frame.
VisibleQuads recordVisibleQuads(engine::Image& frame, const engine::Color4B& clear);

}  // namespace benchsupport
