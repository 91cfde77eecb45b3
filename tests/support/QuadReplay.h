#pragma once

#include <vector>

#include "engine/base/Types.h"
#include "engine/render/CairoRenderer.h"
#include "engine/render/Image.h"

namespace testsupport {

// Draws recorded quads again into `target` (cleared to `clear` first) with plain cairo, one
// pattern per level:
//  - SameLevels: the levels and weights the renderer chose, two levels mixed inside a group, as
//    a straightforward cairo program draws that picture;
//  - LevelZero: every quad sampled from level 0 alone, the fastest picture cairo makes of them.
// Copied quads are copied in both. The textures must still live.
enum class ReplayLevels { SameLevels, LevelZero };
void replayQuads(engine::Image& target, const engine::Color4B& clear, const std::vector<engine::DrawnQuad>& quads,
                 ReplayLevels levels);

// Draws the same calls again through a renderer of the given scale into `target` (cleared to
// `clear` first).
void redrawQuads(engine::Image& target, const engine::Color4B& clear, float scaleX, float scaleY, float heightPoints,
                 const std::vector<engine::DrawnQuad>& quads);

// Per-pixel comparison of two pictures of one size: the pixels whose largest channel
// difference is more than `tolerance`, and the largest difference seen.
struct PictureDifference {
    size_t pixels = 0, beyond = 0;
    int largest = 0;
};
PictureDifference comparePictures(const engine::Image& a, const engine::Image& b, int tolerance);

}  // namespace testsupport
