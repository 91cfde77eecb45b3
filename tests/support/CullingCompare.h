#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "engine/base/RefPtr.h"
#include "engine/node/DrawCulling.h"
#include "engine/node/Node.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "tests/support/RenderTestUtil.h"

namespace cullingtest {

// A w x h texture of one premultiplied colour.
inline engine::RefPtr<engine::Texture2D> solidTexture(int w, int h, uint32_t argb) {
    engine::Image image(w, h);
    image.clear(argb);
    auto texture = engine::RefPtr<engine::Texture2D>::adopt(new engine::Texture2D());
    texture->initWithImage(image);
    return texture;
}

// Culling off while it lives, back on when it goes (whatever the test does in between).
class CullingOff {
public:
    CullingOff() { engine::DrawCulling::setEnabled(false); }
    ~CullingOff() { engine::DrawCulling::setEnabled(true); }
    CullingOff(const CullingOff&) = delete;
    CullingOff& operator=(const CullingOff&) = delete;
};

// Pictures of a node: the first one drawn (what a frame shows), then one drawn with culling and
// one without, and the subtrees culling skipped in the first.
struct TwoWays {
    engine::Image first, culled, whole;
    size_t skipped = 0;
};

// Draws `node` onto w x h (one pixel per point). A visit may bring poses up to date (armatures
// hung on the bones of others), so the first picture after a frame can differ from the next
// ones: the two compared are drawn after it, from the same state.
inline TwoWays drawBothWays(engine::Node* node, int w, int h) {
    TwoWays out;
    const size_t before = engine::DrawCulling::skippedCount();
    out.first = rendertest::drawNode(node, w, h);
    out.skipped = engine::DrawCulling::skippedCount() - before;
    out.culled = rendertest::drawNode(node, w, h);
    const CullingOff off;
    out.whole = rendertest::drawNode(node, w, h);
    return out;
}

// Pixels that differ between two pictures of one size (every pixel when the sizes differ).
inline size_t differingPixels(const engine::Image& a, const engine::Image& b) {
    if (a.width() != b.width() || a.height() != b.height()) return size_t(a.width()) * size_t(a.height()) + 1;
    size_t n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) ++n;
    return n;
}

// Draws `node` both ways and expects the same pictures; answers them.
inline TwoWays expectSameWithCullingOff(engine::Node* node, int w, int h) {
    TwoWays pictures = drawBothWays(node, w, h);
    EXPECT_EQ(differingPixels(pictures.culled, pictures.whole), 0u) << "pixels that differ with culling off";
    return pictures;
}

// Opaque or partly covered pixels (anything drawn on a transparent target).
inline size_t drawnPixels(const engine::Image& image) {
    size_t n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (rendertest::alphaOf(image.pixel(x, y)) != 0) ++n;
    return n;
}

}  // namespace cullingtest
