#include <gtest/gtest.h>

#include <cmath>

#include "engine/armature/TrackSampler.h"

using engine::FrameData;
using engine::PackedKey;
using engine::TrackData;
using engine::TrackSample;

namespace {

FrameData key(int position, float x, int displayIndex = 0) {
    FrameData f;
    f.position = position;
    f.delta.x = x;
    f.displayIndex = displayIndex;
    return f;
}

TEST(TrackSampler, InterpolationHoldsAndHiddenEnds) {
    struct Case {
        const char* what;
        std::vector<FrameData> keys;
        int movementEasing;
        float position;
        float x;
        int displayIndex, keyIndex;
    };
    FrameData step = key(0, 0);
    step.tween = false;
    FrameData noTween = key(0, 0);
    noTween.easing = 10000;
    FrameData quadIn = key(0, 0);
    quadIn.easing = 4;
    const Case cases[] = {
        {"linear middle", {key(0, 0), key(10, 10)}, 0, 4, 4, 0, 0},
        {"before the first key", {key(5, 3), key(10, 10)}, 0, 2, 3, 0, 0},
        {"after the last key", {key(0, 0), key(10, 10)}, 0, 15, 10, 0, 1},
        {"on a key", {key(0, 0), key(10, 10), key(20, 0)}, 0, 10, 10, 0, 1},
        {"step key holds", {step, key(10, 10)}, 0, 9, 0, 0, 0},
        {"easing 10000 holds", {noTween, key(10, 10)}, 0, 9, 0, 0, 0},
        {"movement easing used when the key has 0", {key(0, 0), key(10, 10)}, 4, 5, 2.5f, 0, 0},
        {"key easing wins over the movement's", {quadIn, key(10, 10)}, 5, 5, 2.5f, 0, 0},
        {"hidden start uses the visible end", {key(0, 0, -1), key(10, 10)}, 0, 3, 10, -1, 0},
        {"hidden end holds the visible start", {key(0, 4), key(10, 10, -1)}, 0, 7, 4, 0, 0},
        {"index beyond the displays is hidden", {key(0, 0), key(10, 10, 3)}, 0, 5, 0, 0, 0},
        // The key's index as the export gives it; the bone, without a display there, shows nothing.
        {"its own key names a display the bone lacks", {key(0, 0), key(10, 10, 3)}, 0, 12, 10, 3, 1},
        {"equal positions: the later key", {key(0, 0), key(5, 1), key(5, 7), key(10, 7)}, 0, 5, 7, 0, 2},
    };
    for (const Case& c : cases) {
        TrackData track;
        track.frames = c.keys;
        const engine::TrackSample s = engine::sampleTrack(track, c.movementEasing, c.position, 1);
        EXPECT_NEAR(s.delta.x, c.x, 1e-4) << c.what;
        EXPECT_EQ(s.displayIndex, c.displayIndex) << c.what;
        EXPECT_EQ(s.keyIndex, c.keyIndex) << c.what;
    }
}

TEST(TrackSampler, ColourOnlyWhereASegmentCarriesIt) {
    TrackData track;
    track.frames = {key(0, 0), key(10, 0), key(20, 0)};
    track.frames[1].hasColor = true;
    track.frames[1].color = {55, 255, 0, 255};
    const auto mid = engine::sampleTrack(track, 0, 5, 1);
    EXPECT_TRUE(mid.colorChanged);
    EXPECT_EQ(mid.color.a, 155);  // halfway from 255 (no colour counts as white) to 55
    EXPECT_EQ(mid.color.g, 128);

    TrackData plain;
    plain.frames = {key(0, 0), key(10, 0)};
    EXPECT_FALSE(engine::sampleTrack(plain, 0, 5, 1).colorChanged);
}

}  // namespace

// The cursor search of a played movement finds what a search from the first key finds, for a
// playhead moving forward in small and large steps, standing still, and going back to the
// start of a new pass; keys sharing a position, hidden keys, holds and colours included.
TEST(TrackSampler, PackedKeysWithACursorSampleLikeTheTrack) {
    TrackData track;
    const int positions[] = {0, 3, 3, 7, 12, 12, 12, 20};
    for (int i = 0; i < 8; ++i) {
        FrameData k;
        k.position = positions[i];
        k.delta.x = float(i * 10);
        k.delta.kX = float(i) * 0.1f;
        k.displayIndex = i == 4 ? -1 : i % 2;
        k.z = i;
        k.tween = i != 2;
        k.easing = i == 5 ? 3 : 0;
        k.hasColor = i % 3 == 0;
        k.color = {uint8_t(200 + i), uint8_t(i * 30), 100, 50};
        track.frames.push_back(k);
    }
    std::vector<PackedKey> packed;
    for (const FrameData& k : track.frames) packed.push_back(engine::packKey(k));
    const float playhead[] = {0, 0.5f, 3, 3, 4.9f, 12, 15, 20, 25, 0, 2.9f, 19.99f, 1, 7, 6.5f, -1, 12.01f};
    size_t cursor = 0;
    for (float position : playhead) {
        SCOPED_TRACE(position);
        const TrackSample want = engine::sampleTrack(track, 0, position, 2);
        const TrackSample got = engine::samplePackedKeys(packed.data(), packed.size(), cursor, 0, position, 2);
        EXPECT_EQ(got.keyIndex, want.keyIndex);
        EXPECT_EQ(cursor, size_t(want.keyIndex));
        EXPECT_EQ(got.displayIndex, want.displayIndex);
        EXPECT_EQ(got.z, want.z);
        EXPECT_EQ(got.delta.x, want.delta.x);
        EXPECT_EQ(got.delta.kX, want.delta.kX);
        EXPECT_EQ(got.colorChanged, want.colorChanged);
        EXPECT_EQ(got.color.a, want.color.a);
        EXPECT_EQ(got.color.r, want.color.r);
    }
}

// Blended colour channels round half away from zero, clamped to 0…255, at every step of a
// segment: the same bytes as lround of the float blend, for rising and falling channels and for
// easings that overshoot either end. The key's x runs 0 → 1, so the sample's x is the eased t.
TEST(TrackSampler, BlendedColourRoundsLikeLround) {
    auto expected = [](uint8_t a, uint8_t b, float t) {
        return uint8_t(std::lround(std::fmin(255.f, std::fmax(0.f, a + t * (float(b) - float(a))))));
    };
    for (const int easing : {0, 3, 25 /* back in: below 0 */, 26 /* back out: above 1 */}) {
        TrackData track;
        track.frames = {key(0, 0), key(997, 1)};
        track.frames[0].hasColor = true;
        track.frames[0].color = {0, 255, 3, 128};
        track.frames[0].easing = easing;
        track.frames[1].hasColor = true;
        track.frames[1].color = {255, 0, 254, 129};
        for (int step = 0; step < 997 * 4; ++step) {
            const TrackSample s = engine::sampleTrack(track, 0, float(step) / 4, 1);
            const float t = s.delta.x;
            ASSERT_TRUE(s.colorChanged);
            ASSERT_EQ(s.color.a, expected(0, 255, t)) << easing << " at " << step;
            ASSERT_EQ(s.color.r, expected(255, 0, t)) << easing << " at " << step;
            ASSERT_EQ(s.color.g, expected(3, 254, t)) << easing << " at " << step;
            ASSERT_EQ(s.color.b, expected(128, 129, t)) << easing << " at " << step;
        }
    }
}
