/*
 * Exercises how a texture's mipmap chain, filters and wrap modes decide the pixels that
 * CairoRenderer puts out. The drawing tests load a small synthetic picture into a texture, set its
 * parameters, draw it through drawScaled and compare single pixels or the set of colours found.
 * Mipmaps are generated after the picture is loaded, because loading a picture drops the existing
 * chain. The render statistics tell whether a draw really went through mipmaps, which the colours
 * alone cannot prove.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/render/CairoRenderer.h"
#include "engine/render/Texture2D.h"
#include "tests/support/RenderTestUtil.h"
#include "tests/support/TestSupport.h"

using namespace engine;
using namespace rendertest;

namespace {

// A w x h checkerboard of one-pixel black and white squares.
Image checkerboard(int w, int h) {
    Image image(w, h);
    // The colour follows the parity of x + y, so (0, 0) is black and every even-aligned 2x2 block
    // holds two of each colour.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.data()[y * w + x] = ((x + y) % 2) ? 0xffffffffu : 0xff000000u;
    return image;
}

// Holds the reference that `new` gives and releases it at scope end, even when a failed ASSERT
// returns early. A copy would release the same texture twice, so keep it a plain local.
struct TextureRef {
    Texture2D* t = new Texture2D();
    ~TextureRef() { t->release(); }
};

// Draws the whole texture scaled by `scale` at the origin of a size x size target.
Image drawScaled(Texture2D* t, float scale, int size, RenderStats* stats = nullptr, Rect source = Rect::ZERO) {
    Image target(size, size);
    CairoRenderer r(target, 1, 1, float(size));
    TextureQuad q;
    q.texture = t;
    // A source of zero width, the default, stands for the whole texture.
    q.source = source.size.width > 0 ? source : Rect(0, 0, float(t->getPixelsWide()), float(t->getPixelsHigh()));
    // The quad has the size of the source, so `scale` alone sets how many pixels a texel covers.
    q.quad = Rect(0, 0, q.source.size.width, q.source.size.height);
    // The origin is the bottom-left corner, so a drawing shorter than the target fills its last
    // rows, not row 0.
    r.drawTexture(makeAffine(scale, 0, 0, scale, 0, 0), q);
    if (stats) *stats = r.stats();
    return target;
}

// Distinct colours in a pixel box; both corners are inclusive.
std::set<uint32_t> coloursIn(const Image& image, int x0, int y0, int x1, int y1) {
    std::set<uint32_t> out;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) out.insert(image.pixel(x, y));
    return out;
}

}  // namespace

TEST(Texture2DTest, MipmapChainHalvesDownToOnePixelAndAverages) {
    TextureRef ref;
    ASSERT_TRUE(ref.t->initWithImage(checkerboard(8, 2)));
    EXPECT_FALSE(ref.t->hasMipmaps());
    ref.t->generateMipmap();
    // Halving stops at 1 on each axis, so the height stays 1 while the width goes on shrinking.
    // The ASSERT keeps the loop below from asking for a level that is not there.
    ASSERT_EQ(ref.t->getMipmapLevelCount(), 4);  // 8x2, 4x1, 2x1, 1x1
    const int sizes[4][2] = {{8, 2}, {4, 1}, {2, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ref.t->getImage(i).width(), sizes[i][0]) << i;
        EXPECT_EQ(ref.t->getImage(i).height(), sizes[i][1]) << i;
    }
    // Every 2x2 block of the checkerboard holds two whites: mid grey, rounded.
    EXPECT_EQ(ref.t->getImage(1).pixel(0, 0), 0xff808080u);
    // (255 + 255 + 0 + 0) / 4 = 127.5 rounds to 0x80, and averaging equal greys further down
    // changes nothing.
    EXPECT_EQ(ref.t->getImage(3).pixel(0, 0), 0xff808080u);
    // Replacing the picture drops the chain.
    ref.t->initWithImage(checkerboard(2, 2));
    EXPECT_FALSE(ref.t->hasMipmaps());
    // An empty image is refused.
    EXPECT_FALSE(ref.t->initWithImage(Image()));
}

TEST(Texture2DTest, ParametersAcceptTheGlValuesAndIgnoreOthers) {
    testsupport::LogCapture logs;
    TextureRef ref;
    ref.t->initWithImage(checkerboard(2, 2));
    ref.t->setTexParameters(
        {Texture2D::LINEAR_MIPMAP_LINEAR, Texture2D::LINEAR, Texture2D::CLAMP_TO_EDGE, Texture2D::REPEAT});
    // Spelled as numbers because they are OpenGL's own constants; comparing with the enum names
    // would not notice a changed value.
    EXPECT_EQ(ref.t->getTexParameters().minFilter, 9987u);
    EXPECT_EQ(ref.t->getTexParameters().magFilter, 9729u);
    EXPECT_EQ(ref.t->getTexParameters().wrapS, 33071u);
    EXPECT_EQ(ref.t->getTexParameters().wrapT, 10497u);
    // Nothing logged so far, so the count at the end belongs to the second call alone.
    EXPECT_FALSE(logs.contains("unsupported"));
    // A mipmapped magnification filter does not exist; 1234 is no wrap mode.
    ref.t->setTexParameters({Texture2D::NEAREST, Texture2D::NEAREST_MIPMAP_NEAREST, 1234, Texture2D::CLAMP_TO_EDGE});
    // Each field is judged by itself: the minification filter and wrapT take their new values,
    // while magFilter and wrapS still hold those of the first call.
    EXPECT_EQ(ref.t->getTexParameters().minFilter, 9728u);
    EXPECT_EQ(ref.t->getTexParameters().magFilter, 9729u);
    EXPECT_EQ(ref.t->getTexParameters().wrapS, 33071u);
    EXPECT_EQ(ref.t->getTexParameters().wrapT, 33071u);
    EXPECT_EQ(logs.count("unsupported"), 2u);
}

TEST(Texture2DTest, MinificationFilterDecidesBetweenAliasingAndMipmapAverage) {
    struct Case {
        unsigned minFilter;
        bool mipmaps;
        bool expectGrey;
    } cases[] = {
        {Texture2D::NEAREST, false, false},
        {Texture2D::NEAREST, true, false},  // mipmaps exist but the filter does not use them
        {Texture2D::LINEAR_MIPMAP_NEAREST, true, true},
        {Texture2D::LINEAR_MIPMAP_LINEAR, true, true},
        {Texture2D::NEAREST_MIPMAP_NEAREST, true, true},
    };
    for (const Case& c : cases) {
        TextureRef ref;
        ref.t->initWithImage(checkerboard(64, 64));
        if (c.mipmaps) ref.t->generateMipmap();
        ref.t->setTexParameters({c.minFilter, Texture2D::LINEAR, Texture2D::CLAMP_TO_EDGE, Texture2D::CLAMP_TO_EDGE});
        RenderStats stats;
        // 64 texels onto 8 pixels (an eighth; level 3 exactly).
        Image out = drawScaled(ref.t, 0.125f, 8, &stats);
        // The outermost pixels are left out, so only the interior of the drawing is judged.
        const std::set<uint32_t> colours = coloursIn(out, 1, 1, 6, 6);
        if (c.expectGrey) {
            for (uint32_t p : colours) {
                EXPECT_NEAR(double(redOf(p)), 128.0, 2.0) << c.minFilter;
                EXPECT_EQ(alphaOf(p), 255u) << c.minFilter;
            }
            // Grey is no proof of mipmaps: a pixel centre lands on a corner of four texels (0.5 /
            // 0.125 = 4), where plain linear blending gives grey too.
            EXPECT_EQ(stats.mipmappedQuads, 1u) << c.minFilter;
        } else {
            // Point sampling of a checkerboard gives only black and white.
            for (uint32_t p : colours) EXPECT_TRUE(p == 0xff000000u || p == 0xffffffffu) << std::hex << p;
            EXPECT_EQ(stats.mipmappedQuads, 0u) << c.minFilter;
        }
    }
}

TEST(Texture2DTest, TrilinearMixesTheTwoNearestLevelsByTheFraction) {
    // 16x16 checkerboard of 2-pixel squares: level 1 is a 1-pixel checkerboard, level 2 grey.
    Image image(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) image.data()[y * 16 + x] = ((x / 2 + y / 2) % 2) ? 0xffffffffu : 0xff000000u;
    TextureRef trilinear, level1, level2;
    trilinear.t->initWithImage(image);
    trilinear.t->generateMipmap();
    trilinear.t->setTexParameters(
        {Texture2D::LINEAR_MIPMAP_LINEAR, Texture2D::LINEAR, Texture2D::CLAMP_TO_EDGE, Texture2D::CLAMP_TO_EDGE});
    // The two levels on their own, drawn so that they cover the same pixels.
    level1.t->initWithImage(trilinear.t->getImage(1));
    level2.t->initWithImage(trilinear.t->getImage(2));
    // The scale is about 0.379, so 16 texels span 6.06 pixels and cover the whole 6x6 target.
    const float scale = std::pow(2.0f, -1.4f);  // lambda 1.4: 60 % level 1, 40 % level 2
    Image mixed = drawScaled(trilinear.t, scale, 6);
    // Level 1 is 8 texels wide and level 2 is 4, so factors of 2 and 4 bring both to the same 6.06
    // pixels.
    Image a = drawScaled(level1.t, scale * 2, 6);
    Image b = drawScaled(level2.t, scale * 4, 6);
    bool differsFromBoth = false;
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            // The picture is grey throughout, so red stands for all three colour channels.
            const double expected = 0.6 * redOf(a.pixel(x, y)) + 0.4 * redOf(b.pixel(x, y));
            EXPECT_NEAR(double(redOf(mixed.pixel(x, y))), expected, 2.0) << x << "," << y;
            if (mixed.pixel(x, y) != a.pixel(x, y) && mixed.pixel(x, y) != b.pixel(x, y)) differsFromBoth = true;
        }
    }
    // Without this the comparison could pass on levels that look alike, or on a result equal to
    // one of them.
    EXPECT_TRUE(differsFromBoth);
}

TEST(Texture2DTest, MagnificationFilterNearestKeepsBlocksLinearBlends) {
    struct Case {
        unsigned magFilter;
        bool blends;
    } cases[] = {{Texture2D::NEAREST, false}, {Texture2D::LINEAR, true}};
    for (const Case& c : cases) {
        TextureRef ref;
        ref.t->initWithImage(makeImage(2, 1, {0xff000000u, 0xffffffffu}));
        ref.t->setTexParameters({Texture2D::LINEAR, c.magFilter, Texture2D::CLAMP_TO_EDGE, Texture2D::CLAMP_TO_EDGE});
        Image out = drawScaled(ref.t, 8.0f, 16);
        // Enlarged 8 times, the 2x1 texture fills rows 8 to 15 of the target; row 15 crosses both
        // texels.
        const std::set<uint32_t> row = coloursIn(out, 0, 15, 15, 15);
        if (c.blends) {
            EXPECT_GT(row.size(), 4u);
        } else {
            EXPECT_EQ(row, (std::set<uint32_t>{0xff000000u, 0xffffffffu}));
        }
    }
}

TEST(Texture2DTest, WrapModesDecideWhatLiesBeyondTheTexture) {
    // A 2x1 texture (red, blue) drawn with a 4-wide source rectangle.
    const uint32_t red = 0xffff0000u, blue = 0xff0000ffu;
    struct Case {
        unsigned wrap;
        uint32_t expected[4];
    } cases[] = {
        {Texture2D::REPEAT, {red, blue, red, blue}},
        {Texture2D::CLAMP_TO_EDGE, {red, blue, blue, blue}},
    };
    for (const Case& c : cases) {
        TextureRef ref;
        ref.t->initWithImage(makeImage(2, 1, {red, blue}));
        ref.t->setTexParameters({Texture2D::NEAREST, Texture2D::NEAREST, c.wrap, c.wrap});
        Image out = drawScaled(ref.t, 1.0f, 4, nullptr, Rect(0, 0, 4, 1));
        // The strip is one pixel high and sits at the bottom, in row 3. Texel 2 wraps to 0 (red)
        // or clamps to 1 (blue).
        for (int x = 0; x < 4; ++x) EXPECT_EQ(out.pixel(x, 3), c.expected[x]) << c.wrap << " x=" << x;
    }
}

TEST(Texture2DTest, CreateWithFileReadsStraightAlphaAsPremultiplied) {
    testsupport::TempDir dir;
    Image image(1, 1);
    image.data()[0] = argb(128, 255, 0, 0);
    ASSERT_TRUE(image.savePNG(dir.path() + "t.png"));
    Texture2D* t = Texture2D::createWithFile(dir.path() + "t.png");
    ASSERT_NE(t, nullptr);
    // Red is 255 * 128 / 255 = 0x80 once premultiplied; a file value taken over unmultiplied would
    // show 0xff.
    EXPECT_EQ(t->getImage().pixel(0, 0), 0x80800000u);
    EXPECT_EQ(t->getContentSize(), Size(1, 1));
    EXPECT_EQ(Texture2D::createWithFile(dir.path() + "none.png"), nullptr);
}
