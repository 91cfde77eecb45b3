// Quads shrunk between two mipmap levels (LINEAR_MIPMAP_LINEAR) against the same quads drawn
// the straightforward way: both levels painted with their weights into a group inside the quad's
// clip, then painted without it (tests/support/QuadReplay). Pictures with hard edges, soft
// edges and transparency, plain, turned, from a turned atlas frame, half transparent, at odd
// sizes; and what the renderer keeps for them.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/CairoRenderer.h"
#include "engine/render/Texture2D.h"
#include "tests/support/QuadReplay.h"

using namespace engine;

namespace {

const Color4B kClear(20, 40, 60, 255);

// Cells of 3 texels in changing colours, a soft-edged transparent disc cut out of the middle
// and a transparent border: hard edges, gradients and alpha in one picture (premultiplied).
Image testPicture(int w, int h) {
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int cell = (x / 3) * 7 + (y / 3) * 13;
            uint32_t r = uint32_t(cell * 37) & 0xff, g = uint32_t(cell * 91 + x * 3) & 0xff, b = uint32_t(y * 5) & 0xff;
            const double dx = x - w / 2.0, dy = y - h / 2.0, d = std::sqrt(dx * dx + dy * dy);
            uint32_t a = uint32_t(std::clamp((d - w / 6.0) * 64, 0.0, 255.0));
            if (x < 2 || y < 2 || x >= w - 2 || y >= h - 2) a = 0;
            r = r * a / 255, g = g * a / 255, b = b * a / 255;
            image.data()[size_t(y) * size_t(w) + size_t(x)] = a << 24 | r << 16 | g << 8 | b;
        }
    return image;
}

struct Texture {
    Texture2D* t = new Texture2D();
    Texture(int w, int h, bool repeat = false, unsigned minFilter = Texture2D::LINEAR_MIPMAP_LINEAR) {
        t->initWithImage(testPicture(w, h));
        t->generateMipmap();
        Texture2D::TexParams p;
        p.minFilter = minFilter;
        p.magFilter = Texture2D::LINEAR;
        if (repeat) p.wrapS = p.wrapT = Texture2D::REPEAT;
        t->setTexParameters(p);
    }
    ~Texture() { t->release(); }
};

struct Case {
    const char* what;
    int w, h;
    float scale, turn, opacity;
    bool rotatedFrame;
    // Pixels beyond 2 levels (per thousand) and the largest difference allowed: an odd side's
    // next level is close, not exact, and this picture is all hard edges.
    size_t perThousand = 1;
    int largest = 3;
};

AffineTransform placed(float scale, float turn, float x, float y) {
    const float c = std::cos(turn) * scale, s = std::sin(turn) * scale;
    return makeAffine(c, s, -s, c, x, y);
}

// Draws `quad` into `drawn` (a second time: the first draw at a scale mixes nothing to keep)
// through a recording renderer and answers what it recorded.
std::vector<DrawnQuad> drawRecorded(Image& drawn, const AffineTransform& t, const TextureQuad& quad, float opacity) {
    std::vector<DrawnQuad> quads;
    CairoRenderer r(drawn, 1, 1, float(drawn.height()));
    r.drawTexture(t, quad, opacity);
    r.setRecording(&quads);
    r.clear(kClear);
    r.drawTexture(t, quad, opacity);
    return quads;
}

}  // namespace

TEST(MixedLevelsTest, ShrunkQuadsMatchTheTwoLevelGroupPicture) {
    const Case cases[] = {
        {"0.6 between levels 0 and 1", 96, 96, 0.6f, 0, 1, false},
        {"0.6 turned", 96, 96, 0.6f, 0.5f, 1, false},
        {"0.3 between levels 1 and 2, turned", 128, 96, 0.3f, -1.1f, 1, false},
        {"0.45 half transparent", 96, 96, 0.45f, 0.3f, 0.5f, false},
        {"odd sizes", 77, 53, 0.55f, 0.7f, 1, false, 10, 24},
        {"turned atlas frame", 96, 64, 0.7f, 0.2f, 1, true},
    };
    for (const Case& c : cases) {
        Texture tex(c.w, c.h);
        const size_t plainBytes = tex.t->getByteCount();
        TextureQuad q;
        q.texture = tex.t;
        // A frame inside the picture, so the mix reaches texels beyond its rectangle too.
        q.source = Rect(5, 4, float(c.rotatedFrame ? c.h - 10 : c.w - 12), float(c.rotatedFrame ? c.w - 12 : c.h - 9));
        q.rotated = c.rotatedFrame;
        q.quad = Rect(0, 0, q.source.size.width, q.source.size.height);
        Image drawn(160, 160), straight(160, 160);
        const std::vector<DrawnQuad> quads = drawRecorded(drawn, placed(c.scale, c.turn, 70, 30), q, c.opacity);
        ASSERT_EQ(quads.size(), 1u) << c.what;
        ASSERT_EQ(quads[0].levelCount, 2) << c.what << ": the case should mix two levels";
        EXPECT_GT(tex.t->getByteCount(), plainBytes) << c.what << ": the second draw keeps a mix";
        testsupport::replayQuads(straight, kClear, quads, testsupport::ReplayLevels::SameLevels);
        const testsupport::PictureDifference d = testsupport::comparePictures(drawn, straight, 2);
        const testsupport::PictureDifference moved = testsupport::comparePictures(straight, Image(160, 160), 30);
        EXPECT_GT(moved.beyond, 1000u) << c.what << ": the quad should cover much of the target";
        EXPECT_LE(d.beyond, d.pixels * c.perThousand / 1000) << c.what << ": " << d.beyond << " pixels beyond 2 levels";
        EXPECT_LE(d.largest, c.largest) << c.what;
    }
}

// A part is mixed when it is drawn a second time at the same scale; drawn again, turned or
// moved, it uses that mix; another scale is noted and mixed on its second draw; a scale that
// changes every draw mixes nothing; a weight that comes to 0 in 8 bits, a repeating texture and
// levels sampled nearest keep no mix (the last two still draw the group's picture, exactly).
TEST(MixedLevelsTest, MixesAreKeptPerScaleAndOnlyWhereTheyServe) {
    Texture tex(96, 96);
    TextureQuad q;
    q.texture = tex.t;
    q.source = Rect(0, 0, 96, 96);
    q.quad = q.source;
    Image target(160, 160);
    auto draw = [&](float scale, float turn, float x) {
        CairoRenderer r(target, 1, 1, 160);
        r.drawTexture(placed(scale, turn, x, 20), q);
    };
    const size_t plain = tex.t->getByteCount();
    for (int i = 0; i < 6; ++i) draw(0.2f + 0.07f * i, 0, 40);
    EXPECT_EQ(tex.t->getByteCount(), plain) << "a scale that changes every draw makes no mix";
    draw(0.6f, 0, 40);
    EXPECT_EQ(tex.t->getByteCount(), plain) << "a first draw at a scale is only noted";
    draw(0.6f, 0.1f, 40);
    const size_t mixed = tex.t->getByteCount();
    EXPECT_GT(mixed, plain);
    draw(0.6f, 0.8f, 60);
    draw(0.6f, -0.4f, 50.5f);
    EXPECT_EQ(tex.t->getByteCount(), mixed) << "the same scale turned and moved mixes nothing new";
    draw(0.4f, 0, 40);
    draw(0.4f, 0, 40);
    EXPECT_GT(tex.t->getByteCount(), mixed) << "another scale has its own mix";

    // lambda = 1 + 1/1000: the next level weighs a quarter of a step.
    Texture near(96, 96);
    q.texture = near.t;
    const size_t before = near.t->getByteCount();
    {
        CairoRenderer r(target, 1, 1, 160);
        r.drawTexture(placed(float(std::pow(2.0, -1.0015)), 0, 40, 20), q);
    }
    EXPECT_EQ(near.t->getByteCount(), before);

    Texture repeating(96, 96, true), nearest(96, 96, false, Texture2D::NEAREST_MIPMAP_LINEAR);
    for (Texture* other : {&repeating, &nearest}) {
        q.texture = other->t;
        const size_t otherBefore = other->t->getByteCount();
        Image drawn(160, 160), straight(160, 160);
        const std::vector<DrawnQuad> quads = drawRecorded(drawn, placed(0.6f, 0.3f, 70, 30), q, 1);
        ASSERT_EQ(quads.size(), 1u);
        ASSERT_EQ(quads[0].levelCount, 2);
        EXPECT_EQ(other->t->getByteCount(), otherBefore);
        testsupport::replayQuads(straight, kClear, quads, testsupport::ReplayLevels::SameLevels);
        EXPECT_EQ(testsupport::comparePictures(drawn, straight, 0).beyond, 0u);
    }
}

// A quad's edge between two levels covers its pixels once, as a quad of one level does: half a
// pixel covered is half the alpha (covered twice it was a quarter: lighter edges, darker seams),
// whether the two levels go through a group (the first draw at a scale) or a kept mix.
TEST(MixedLevelsTest, EdgesOfAMixCoverTheirPixelsOnce) {
    Image white(64, 64);
    white.clear(0xffffffffu);
    Texture2D* t = new Texture2D();
    t->initWithImage(white);
    t->generateMipmap();
    t->setTexParameters(
        {Texture2D::LINEAR_MIPMAP_LINEAR, Texture2D::LINEAR, Texture2D::CLAMP_TO_EDGE, Texture2D::CLAMP_TO_EDGE});
    TextureQuad quad;
    quad.texture = t;
    quad.source = Rect(0, 0, 64, 64);
    quad.quad = Rect(0, 0, 64, 64);
    // Scale 0.7: levels 0 and 1 mixed; the left edge at x 10.5 halves column 10.
    const AffineTransform at = makeAffine(0.7f, 0, 0, 0.7f, 10.5f, 8);
    for (const char* path : {"through a group", "through a kept mix"}) {
        Image target(64, 64);
        std::vector<DrawnQuad> quads;
        CairoRenderer r(target, 1, 1, 64);
        r.setRecording(&quads);
        r.drawTexture(at, quad);
        ASSERT_EQ(quads.size(), 1u);
        ASSERT_EQ(quads[0].levelCount, 2) << path;
        EXPECT_NEAR(int(target.pixel(10, 30) >> 24), 128, 2) << path;
        EXPECT_EQ(target.pixel(11, 30), 0xffffffffu) << path;
    }
    EXPECT_GT(t->getByteCount(), size_t(64 * 64 * 4 * 4 / 3)) << "the second draw kept a mix";
    t->release();
}
