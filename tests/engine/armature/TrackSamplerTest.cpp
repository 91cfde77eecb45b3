#include <gtest/gtest.h>

#include "engine/armature/TrackSampler.h"

using engine::FrameData;
using engine::TrackData;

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
        {"its own key shows nothing", {key(0, 0), key(10, 10, 3)}, 0, 12, 10, -1, 1},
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
