#pragma once

#include <string>

#include "engine/render/Image.h"

namespace rendercompare {

// How two pictures of one scene differ, channel by channel (premultiplied, 0…255).
struct PixelDiff {
    int pixels = 0;
    int within4 = 0;         // pixels whose every channel differs by at most 4 levels
    int inside = 0;          // pixels away from any edge of the reference (see withinTolerance)
    int within4Inside = 0;   // of those, the ones within 4 levels
    int beyond32 = 0;        // pixels with a channel more than 32 levels off
    int beyond32Inside = 0;  // of those, the ones away from any edge of the reference
    int worst = 0;           // the largest channel difference
    int worstX = -1, worstY = -1;
    double within4Share() const { return pixels ? double(within4) / pixels : 1.0; }
    double within4InsideShare() const { return inside ? double(within4Inside) / inside : 1.0; }
};

// The tolerance both renderers meet: away from edges at least 99.5 % of the pixels within 4
// levels and none beyond 32. An edge pixel lies within a pixel of one whose 3x3 neighbourhood in
// the reference spans more than 48 levels: quad, clip, shape and glyph borders, where cairo
// covers pixels in part and GL without multisampling by their centres (such a pixel can be off
// by the whole contrast of the edge), and texture detail sampled a fraction of a texel apart.
PixelDiff comparePictures(const engine::Image& reference, const engine::Image& other);
// `beyond32InsideAllowed` loosens the last rule for pictures of two separate runs of the module,
// whose states may differ in what a run's timing decides.
bool withinTolerance(const PixelDiff& diff, int beyond32InsideAllowed = 0);
std::string describe(const PixelDiff& diff);

// Saves both pictures and their difference (each channel's difference times 8, on black) as
// "<name>-cairo.png", "<name>-gles.png" and "<name>-diff.png" in the folder of compared
// pictures (MOREKA_RENDER_COMPARE_DIR, else "render-compare" in the build folder).
void savePictures(const std::string& name, const engine::Image& reference, const engine::Image& other);

}  // namespace rendercompare
