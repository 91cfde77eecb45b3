#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/Ref.h"
#include "engine/render/CairoRenderer.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "tests/support/RenderTestUtil.h"

using namespace engine;
using rendertest::argb;
using rendertest::makeImage;

// The base transform: design points with y up land on pixels with y down, stretched per axis.
TEST(RendererTest, FillRectMapsDesignPointsToPixels) {
    struct Case {
        float sx, sy;
        Rect rect;
        int px0, py0, px1, py1;  // filled pixel box, inclusive, y from the top
    } cases[] = {
        {1, 1, Rect(0, 0, 10, 5), 0, 15, 9, 19},     // bottom-left corner of a 20x20 target
        {1, 1, Rect(5, 15, 5, 5), 5, 0, 9, 4},       // top
        {2, 0.5f, Rect(0, 0, 5, 20), 0, 10, 9, 19},  // exact fit stretches x and squeezes y
    };
    for (const Case& c : cases) {
        Image target(20, 20);
        {
            CairoRenderer r(target, c.sx, c.sy, 20 / c.sy);
            r.fillRect(AffineTransform::IDENTITY, c.rect, Color4F(1, 0, 0, 1));
        }
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 20; ++x) {
                const bool inside = x >= c.px0 && x <= c.px1 && y >= c.py0 && y <= c.py1;
                ASSERT_EQ(target.pixel(x, y), inside ? 0xffff0000u : 0u) << x << "," << y;
            }
        }
    }
}

TEST(RendererTest, ClearFillsEveryPixelAndNodeTransformsApply) {
    Image target(8, 8);
    CairoRenderer r(target, 1, 1, 8);
    r.clear(Color4B(0, 0, 255, 255));
    EXPECT_EQ(target.pixel(0, 0), 0xff0000ffu);
    EXPECT_EQ(target.pixel(7, 7), 0xff0000ffu);
    r.clear(Color4B(0, 0, 0, 0));
    // A node moved to (4, 4) and scaled 2: its unit square covers design (4..6, 4..6).
    r.fillRect(makeAffine(2, 0, 0, 2, 4, 4), Rect(0, 0, 1, 1), Color4F(0, 1, 0, 1));
    EXPECT_EQ(target.pixel(4, 2), 0xff00ff00u);
    EXPECT_EQ(target.pixel(5, 3), 0xff00ff00u);
    EXPECT_EQ(target.pixel(6, 3), 0u);
    EXPECT_EQ(target.pixel(4, 4), 0u);
}

// A 2x2 texture of four colours: red top-left, green top-right, blue bottom-left, white bottom-right.
class TextureDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        texture = new Texture2D();
        ASSERT_TRUE(texture->initWithImage(makeImage(
            2, 2, {argb(255, 255, 0, 0), argb(255, 0, 255, 0), argb(255, 0, 0, 255), argb(255, 255, 255, 255)})));
        texture->setAliasTexParameters();
    }
    void TearDown() override { texture->release(); }

    Image draw(const TextureQuad& q, const AffineTransform& t, int size = 8, float opacity = 1,
               const Color3B& tint = Color3B::WHITE, RenderStats* stats = nullptr) {
        Image target(size, size);
        CairoRenderer r(target, 1, 1, float(size));
        r.drawTexture(t, q, opacity, tint);
        if (stats) *stats = r.stats();
        return target;
    }
    TextureQuad whole() const {
        TextureQuad q;
        q.texture = texture;
        q.source = Rect(0, 0, 2, 2);
        q.quad = Rect(0, 0, 2, 2);
        return q;
    }
    Texture2D* texture = nullptr;
};

TEST_F(TextureDrawTest, UnscaledQuadIsCopiedUprightThroughTheFastPath) {
    RenderStats stats;
    // Node at design (3, 1): the quad covers pixels x 3..4, rows 5..6 (8 - 1 - 2 = 5).
    Image out = draw(whole(), makeAffine(1, 0, 0, 1, 3, 1), 8, 1, Color3B::WHITE, &stats);
    EXPECT_EQ(out.pixel(3, 5), argb(255, 255, 0, 0));
    EXPECT_EQ(out.pixel(4, 5), argb(255, 0, 255, 0));
    EXPECT_EQ(out.pixel(3, 6), argb(255, 0, 0, 255));
    EXPECT_EQ(out.pixel(4, 6), argb(255, 255, 255, 255));
    EXPECT_EQ(out.pixel(2, 5), 0u);
    EXPECT_EQ(out.pixel(5, 6), 0u);
    EXPECT_EQ(out.pixel(3, 7), 0u);
    EXPECT_EQ(stats.fastPathQuads, 1u);
    EXPECT_EQ(stats.sampledQuads, 0u);
}

// Whole-pixel copies skip cairo's path set-up and composite straight into the target; a clip
// sends the same copy through cairo. Both must give the same pixels for translucent texels over
// a translucent background, on and off every edge, inside and beyond the picture (padded or
// wrapped).
TEST(RendererTest, WholePixelCopiesMatchCairoCompositingOnAndOffEveryEdge) {
    Image picture(5, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            picture.data()[y * 5 + x] = argb(uint32_t(40 + 50 * x), uint32_t(60 * y), 200, uint32_t(30 * x + 20 * y));
    Texture2D* texture = Texture2D::create(picture);
    texture->retain();
    struct Case {
        const char* what;
        Rect source;
        float x, y;  // node position in design points
        bool repeat;
    } cases[] = {
        {"inside", Rect(0, 0, 5, 4), 3, 2, false},
        {"a sub-rectangle", Rect(1, 1, 3, 2), 6, 6, false},
        {"off the left and bottom", Rect(0, 0, 5, 4), -2, -3, false},
        {"off the right and top", Rect(0, 0, 5, 4), 10, 9, false},
        {"wholly off the target", Rect(0, 0, 5, 4), 40, 2, false},
        {"beyond the picture, padded", Rect(-2, -1, 9, 7), 2, 2, false},
        {"beyond the picture, wrapped", Rect(-2, -1, 9, 7), 2, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Texture2D::TexParams params = texture->getTexParameters();
        params.wrapS = params.wrapT = c.repeat ? Texture2D::REPEAT : Texture2D::CLAMP_TO_EDGE;
        texture->setTexParameters(params);
        TextureQuad q;
        q.texture = texture;
        q.source = c.source;
        q.quad = Rect(0, 0, c.source.size.width, c.source.size.height);
        auto draw = [&](bool clipped, RenderStats& stats) {
            Image target(12, 12);
            for (int i = 0; i < 144; ++i) target.data()[i] = argb(uint32_t(i % 7 * 40), 90, uint32_t(i), 30);
            CairoRenderer r(target, 1, 1, 12);
            if (clipped) r.pushClipRect(AffineTransform::IDENTITY, Rect(-5, -5, 30, 30));
            r.drawTexture(makeAffine(1, 0, 0, 1, c.x, c.y), q);
            if (clipped) r.popClip();
            stats = r.stats();
            return target;
        };
        RenderStats direct, throughCairo;
        const Image a = draw(false, direct), b = draw(true, throughCairo);
        EXPECT_EQ(direct.fastPathQuads, 1u);
        EXPECT_EQ(throughCairo.fastPathQuads, 1u);
        int changed = 0;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) {
                ASSERT_EQ(a.pixel(x, y), b.pixel(x, y)) << x << "," << y;
                changed += a.data()[y * 12 + x] != argb(uint32_t((y * 12 + x) % 7 * 40), 90, uint32_t(y * 12 + x), 30);
            }
        EXPECT_EQ(changed > 0, c.x < 12) << changed << " pixels changed";
    }
    texture->release();
}

TEST_F(TextureDrawTest, FlipsRotationsAndScalesPutCornersWhereExpected) {
    const uint32_t red = argb(255, 255, 0, 0), green = argb(255, 0, 255, 0), blue = argb(255, 0, 0, 255),
                   white = argb(255, 255, 255, 255);
    struct Case {
        const char* name;
        bool flipX, flipY;
        AffineTransform t;
        // colours at the top-left, top-right, bottom-left, bottom-right pixel of the drawn 4x4 box
        uint32_t tl, tr, bl, br;
        int x0, y0;  // top-left pixel of the box
    } cases[] = {
        {"scale 2", false, false, makeAffine(2, 0, 0, 2, 0, 0), red, green, blue, white, 0, 4},
        {"flip x", true, false, makeAffine(2, 0, 0, 2, 0, 0), green, red, white, blue, 0, 4},
        {"flip y", false, true, makeAffine(2, 0, 0, 2, 0, 0), blue, white, red, green, 0, 4},
        // mirrored by a negative x scale about the node's origin, moved back into view
        {"mirror", false, false, makeAffine(-2, 0, 0, 2, 4, 0), green, red, white, blue, 0, 4},
        // 90 degrees clockwise (y up): x axis -> (0,-1), y axis -> (1,0)
        {"rotate 90", false, false, makeAffine(0, -2, 2, 0, 0, 4), blue, red, white, green, 0, 4},
    };
    for (const Case& c : cases) {
        TextureQuad q = whole();
        q.flipX = c.flipX;
        q.flipY = c.flipY;
        Image out = draw(q, c.t);
        EXPECT_EQ(out.pixel(c.x0, c.y0), c.tl) << c.name;
        EXPECT_EQ(out.pixel(c.x0 + 3, c.y0), c.tr) << c.name;
        EXPECT_EQ(out.pixel(c.x0, c.y0 + 3), c.bl) << c.name;
        EXPECT_EQ(out.pixel(c.x0 + 3, c.y0 + 3), c.br) << c.name;
    }
}

// A frame stored turned clockwise in an atlas draws upright again.
TEST_F(TextureDrawTest, RotatedAtlasRegionDrawsUpright) {
    // Image 3 wide, 2 high: top row A B C, bottom row D E F. Turned clockwise it is 2 wide,
    // 3 high: rows (D A), (E B), (F C). Stored at (1, 1) of a 4x5 atlas.
    const uint32_t A = argb(255, 10, 0, 0), B = argb(255, 20, 0, 0), C = argb(255, 30, 0, 0), D = argb(255, 40, 0, 0),
                   E = argb(255, 50, 0, 0), F = argb(255, 60, 0, 0), o = argb(255, 0, 0, 99);
    Texture2D* atlas = new Texture2D();
    atlas->initWithImage(makeImage(4, 5, {o, o, o, o,  //
                                          o, D, A, o,  //
                                          o, E, B, o,  //
                                          o, F, C, o,  //
                                          o, o, o, o}));
    atlas->setAliasTexParameters();
    TextureQuad q;
    q.texture = atlas;
    q.source = Rect(1, 1, 3, 2);  // unrotated size
    q.rotated = true;
    q.quad = Rect(0, 0, 3, 2);
    Image out = draw(q, AffineTransform::IDENTITY, 4);
    // Upright in rows 2 (top) and 3 (bottom) of a 4-high target.
    const uint32_t expected[2][3] = {{A, B, C}, {D, E, F}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(out.pixel(x, 2 + y), expected[y][x]) << x << "," << y;
    EXPECT_EQ(out.pixel(3, 2), 0u);
    atlas->release();
}

TEST_F(TextureDrawTest, OpacityAndTintMultiply) {
    TextureQuad q = whole();
    Image half = draw(q, AffineTransform::IDENTITY, 8, 0.5f);
    EXPECT_EQ(half.pixel(0, 6) >> 24, 128u);
    EXPECT_EQ(half.pixel(0, 6), argb(128, 255, 0, 0));
    Image tinted = draw(q, AffineTransform::IDENTITY, 8, 1, Color3B(255, 0, 128));
    EXPECT_EQ(tinted.pixel(1, 7), argb(255, 255, 0, 128));  // white * tint
    EXPECT_EQ(tinted.pixel(1, 6), argb(255, 0, 0, 0));      // green * tint
    EXPECT_EQ(draw(q, AffineTransform::IDENTITY, 8, 0).pixel(0, 6), 0u);
}

TEST(RendererTest, PolygonsFillAndStrokeAndClipsNest) {
    Image target(10, 10);
    CairoRenderer r(target, 1, 1, 10);
    const Vec2 square[] = {{2, 2}, {8, 2}, {8, 8}, {2, 8}};
    r.drawPolygon(AffineTransform::IDENTITY, square, 4, Color4F(1, 0, 0, 1), 2, Color4F(0, 0, 1, 1));
    EXPECT_EQ(target.pixel(5, 5), 0xffff0000u);  // inside
    EXPECT_EQ(target.pixel(5, 1), 0xff0000ffu);  // border straddles the edge at y = 8 (row 2)
    EXPECT_EQ(target.pixel(5, 2), 0xff0000ffu);
    EXPECT_EQ(target.pixel(0, 0), 0u);

    Image clipped(10, 10);
    CairoRenderer c(clipped, 1, 1, 10);
    c.pushClipRect(AffineTransform::IDENTITY, Rect(0, 0, 5, 10));
    c.pushClipRect(AffineTransform::IDENTITY, Rect(0, 0, 10, 5));
    c.fillRect(AffineTransform::IDENTITY, Rect(0, 0, 10, 10), Color4F(0, 1, 0, 1));
    c.popClip();
    c.fillRect(AffineTransform::IDENTITY, Rect(0, 9, 10, 1), Color4F(1, 0, 0, 1));
    c.popClip();
    c.fillRect(AffineTransform::IDENTITY, Rect(9, 0, 1, 1), Color4F(0, 0, 1, 1));
    EXPECT_EQ(clipped.pixel(2, 8), 0xff00ff00u);  // inside both clips
    EXPECT_EQ(clipped.pixel(7, 8), 0u);           // outside the first
    EXPECT_EQ(clipped.pixel(2, 2), 0u);           // outside the second
    EXPECT_EQ(clipped.pixel(2, 0), 0xffff0000u);  // second popped, first still on
    EXPECT_EQ(clipped.pixel(7, 0), 0u);
    EXPECT_EQ(clipped.pixel(9, 9), 0xff0000ffu);  // all clips popped
}

TEST(RendererTest, CurrentRendererIsAStack) {
    Image a(1, 1), b(1, 1);
    CairoRenderer ra(a, 1, 1, 1), rb(b, 1, 1, 1);
    EXPECT_EQ(Renderer::current(), nullptr);
    Renderer::pushCurrent(&ra);
    Renderer::pushCurrent(&rb);
    EXPECT_EQ(Renderer::current(), &rb);
    Renderer::popCurrent();
    EXPECT_EQ(Renderer::current(), &ra);
    Renderer::popCurrent();
    EXPECT_EQ(Renderer::current(), nullptr);
}

// A node scaled to nothing (a pop-in starting at scale 0, a squashed axis) draws nothing and
// leaves the renderer able to draw what follows it.
TEST_F(TextureDrawTest, DegenerateTransformsDrawNothingAndSpoilNothingAfter) {
    struct Case {
        const char* name;
        AffineTransform degenerate;
    } cases[] = {
        {"scale 0", makeAffine(0, 0, 0, 0, 1, 1)},
        {"x squashed", makeAffine(0, 0, 0, 1, 1, 1)},
        {"not a number", makeAffine(NAN, 0, 0, 1, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image target(4, 4);
        CairoRenderer r(target, 1, 1, 4);
        const TextureQuad q = whole();
        r.drawTexture(c.degenerate, q, 1.0f, Color3B::WHITE);
        r.drawTexture(c.degenerate, q, 0.5f, Color3B::WHITE);
        r.fillRect(c.degenerate, Rect(0, 0, 2, 2), Color4F(1, 1, 1, 1));
        const Vec2 square[] = {Vec2(0, 0), Vec2(2, 0), Vec2(2, 2)};
        r.drawPolygon(c.degenerate, square, 3, Color4F(1, 1, 1, 1), 1, Color4F(1, 1, 1, 1));
        r.pushClipRect(c.degenerate, Rect(0, 0, 2, 2));
        r.popClip();
        r.fillRect(AffineTransform::IDENTITY, Rect(0, 0, 4, 4), Color4F(0, 0, 1, 1));
        EXPECT_EQ(target.pixel(0, 0), 0xff0000ffu);
        EXPECT_EQ(target.pixel(3, 3), 0xff0000ffu);
    }
}
