/*
 * Checks tinted texture drawing against plain arithmetic done in the test itself. The first test
 * draws the same random quads twice, once through the renderer's tint and once untinted from a
 * texture whose texels were multiplied beforehand, and requires identical pixels. The second reads
 * the texture's tinted surfaces directly and compares them texel by texel with the same rounding
 * formula. Seeds are fixed, so the sequence of random numbers repeats from run to run.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "engine/render/CairoRenderer.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"

using namespace engine;

namespace {

constexpr int kAtlas = 96, kTarget = 120;

// Random premultiplied texels (each channel at most its alpha), some fully transparent.
Image randomAtlas(unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    Image image(kAtlas, kAtlas);
    for (int i = 0; i < kAtlas * kAtlas; ++i) {
        // Some 40 in 256 texels are forced to alpha 0; the rest draw a second number for their
        // alpha, which may also be 0.
        const uint32_t a = byte(rng) < 40 ? 0 : uint32_t(byte(rng));
        // The remainder by a + 1 keeps a channel within 0 to a, as premultiplied colour requires:
        // alpha 200 gives 0 to 200.
        auto channel = [&] { return a ? uint32_t(byte(rng)) % (a + 1) : 0u; };
        image.data()[i] = a << 24 | channel() << 16 | channel() << 8 | channel();
    }
    return image;
}

// The whole picture multiplied by a tint the way a tinted draw must look.
Image tintedCopy(const Image& src, const Color3B& c) {
    Image out(src.width(), src.height());
    for (int i = 0; i < src.width() * src.height(); ++i) {
        const uint32_t p = src.data()[i];
        // Adding 127 before dividing by 255 rounds to nearest: 3 * 128 = 384 is 1.51 parts of 255
        // and gives 511 / 255 = 2. A factor of 255 returns the value unchanged, and no factor
        // raises a channel, so the result stays within its alpha.
        auto mul = [](uint32_t v, uint32_t m) { return (v * m + 127) / 255; };
        out.data()[i] =
            (p & 0xff000000u) | mul((p >> 16) & 0xff, c.r) << 16 | mul((p >> 8) & 0xff, c.g) << 8 | mul(p & 0xff, c.b);
    }
    return out;
}

struct Draw {
    TextureQuad quad;
    AffineTransform transform;
    float opacity;
    Color3B tint;
};

}  // namespace

// Tinted quads (turned, scaled up and down, flipped, atlas frames stored rotated, frames at
// the picture's edges and inside it, several tints in one frame, faded) look exactly as
// if drawn untinted from a picture tinted as a whole.
TEST(TintedDrawTest, TintedQuadsMatchAWhollyTintedPicturePixelForPixel) {
    const Image atlas = randomAtlas(3);
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithImage(atlas));
    // The third frame ends exactly at the atlas corner (70 + 26 and 60 + 36 are both 96), the
    // fourth is a single texel, and the last is the whole picture.
    const Rect sources[] = {Rect(0, 0, 30, 20), Rect(40, 30, 25, 35), Rect(70, 60, 26, 36), Rect(10, 50, 1, 1),
                            Rect(0, 0, kAtlas, kAtlas)};
    const Color3B tints[] = {Color3B(255, 128, 0), Color3B(10, 200, 255), Color3B(254, 254, 254)};
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(0, 1);
    for (unsigned filter : {Texture2D::LINEAR, Texture2D::NEAREST}) {
        Texture2D::TexParams params;
        params.minFilter = params.magFilter = filter;
        texture->setTexParameters(params);
        for (int frame = 0; frame < 40; ++frame) {
            std::vector<Draw> draws;
            for (int i = 0; i < 6; ++i) {
                Draw d;
                d.quad.texture = texture;
                // Six draws in a row step through all five sources and use each tint twice.
                // Because 5 and 3 share no factor, the frames also pair every source with every
                // tint. The rotated flag follows the same remainder by 3 as the tint, so it goes
                // with the first tint.
                d.quad.source = sources[(frame + i) % 5];
                d.quad.rotated = (frame + i) % 3 == 0;
                d.quad.flipX = unit(rng) < 0.3f;
                d.quad.flipY = unit(rng) < 0.3f;
                const Size shown = d.quad.source.size;
                // Centring the quad on the origin makes the transform turn and scale it about its
                // middle, and the translation then places that middle on the target.
                d.quad.quad = Rect(-shown.width / 2, -shown.height / 2, shown.width, shown.height);
                const float angle = unit(rng) * 6.283f, scale = 0.2f + unit(rng) * 2.5f;
                // The extra factor of 0.7 to 1.7 on one term skews the quad as well as turning it.
                // Parts may fall outside the target, which both pictures clip alike.
                d.transform = makeAffine(scale * std::cos(angle), scale * std::sin(angle),
                                         -scale * std::sin(angle) * (0.7f + unit(rng)), scale * std::cos(angle),
                                         unit(rng) * kTarget, unit(rng) * kTarget);
                if (i == 0) d.transform = makeAffine(1, 0, 0, 1, 40.5f, 60.25f);  // upright, off the pixel grid
                // Among indices 0 to 5 this fades only the fourth draw.
                d.opacity = i % 4 == 3 ? 0.6f : 1.0f;
                d.tint = tints[(frame + i) % 3];
                draws.push_back(d);
            }
            Image drawn(kTarget, kTarget), expected(kTarget, kTarget);
            {
                CairoRenderer r(drawn, 1, 1, kTarget);
                for (const Draw& d : draws) r.drawTexture(d.transform, d.quad, d.opacity, d.tint);
            }
            {
                CairoRenderer r(expected, 1, 1, kTarget);
                for (const Draw& d : draws) {
                    // A separate texture per draw carries that draw's tint in its texels. It needs
                    // the same filter parameters as the shared texture, or the sampling itself
                    // would make the pictures differ.
                    auto* whole = new Texture2D();
                    ASSERT_TRUE(whole->initWithImage(tintedCopy(atlas, d.tint)));
                    whole->setTexParameters(params);
                    TextureQuad q = d.quad;
                    q.texture = whole;
                    r.drawTexture(d.transform, q, d.opacity);
                    whole->release();
                }
            }
            int differing = 0;
            // Each comparison adds 0 or 1, so this counts unequal pixels, alpha included, with no
            // tolerance.
            for (int p = 0; p < kTarget * kTarget; ++p) differing += drawn.data()[p] != expected.data()[p];
            ASSERT_EQ(differing, 0) << "filter " << filter << " frame " << frame;
        }
    }
    texture->release();
}

// Every channel value times every tint factor, rounded to nearest, in both the wholly tinted
// picture and a tinted region (runs of pixels of any length, alpha left alone).
TEST(TintedDrawTest, TintRoundsEveryChannelTimesEveryFactor) {
    Image values(256, 3);
    for (int v = 0; v < 256; ++v) {
        // Column v holds v itself in red, so one row covers every channel value. The middle row is
        // translucent, with colours no larger than its alpha v; the last row scatters red, since
        // multiplying by 7 modulo 256 still reaches each value once.
        values.data()[v] = 0xff000000u | uint32_t(v) << 16 | uint32_t(255 - v) << 8 | uint32_t(v);
        values.data()[256 + v] = uint32_t(v) << 24 | uint32_t(v) << 16 | uint32_t(v / 2) << 8;
        values.data()[512 + v] = 0xff000000u | uint32_t(v * 7 % 256) << 16 | uint32_t(v) << 8 | uint32_t(255 - v);
    }
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithImage(values));
    auto mul = [](uint32_t v, uint32_t m) { return (v * m + 127) / 255; };
    for (int t = 0; t < 256; ++t) {
        // As t runs, each component passes through all 256 factors in a different order: t = 100
        // gives 100, 155 and 300 - 256 = 44.
        const Color3B tint(uint8_t(t), uint8_t(255 - t), uint8_t(t * 3 % 256));
        // Alternately the whole picture and a region starting mid-row, of an odd width.
        const bool whole = t % 2 == 0;
        // The region covers columns 3 to 252, leaving three columns out at either side.
        const int x0 = whole ? 0 : 3, w = whole ? 256 : 250;
        cairo_surface_t* surface =
            whole ? texture->nativeTintedSurface(tint) : texture->nativeTintedRegion(tint, x0, 0, w, 3);
        ASSERT_NE(surface, nullptr);
        const auto* data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface));
        for (int y = 0; y < 3; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                const uint32_t p = values.data()[y * 256 + x];
                const uint32_t want = (p & 0xff000000u) | mul((p >> 16) & 0xff, tint.r) << 16 |
                                      mul((p >> 8) & 0xff, tint.g) << 8 | mul(p & 0xff, tint.b);
                // A region's surface is indexed with the whole picture's coordinates, 256 pixels
                // to a row, so x starts at x0 here and not at 0.
                ASSERT_EQ(data[y * 256 + x], want) << "tint " << t << " at " << x << "," << y;
            }
    }
    texture->release();
}
