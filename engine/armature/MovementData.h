#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/armature/TransformData.h"

namespace engine {

// Read-only records of the animation part of an armature export.

struct FrameColor {
    uint8_t a = 255, r = 255, g = 255, b = 255;
};

// One key of a bone track. Values are deltas from the bone's rest pose.
struct FrameData {
    int position = 0;      // key position within the movement (frames)
    int displayIndex = 0;  // −1 = show nothing
    TransformData delta;
    int z = 0;
    int easing = 0;
    std::vector<float> easingParams;
    bool tween = true;  // false: hold this key's values until the next key
    std::string event;  // frame event raised when the playhead reaches this key
    bool hasColor = false;
    FrameColor color;
    int blendSrc = 1, blendDst = 771;
};

struct TrackData {
    std::string bone;
    float delay = 0;                // phase delay of looping movements, fraction of a pass
    float scale = 1;                // legacy per-track stretch; read but not applied
    std::vector<FrameData> frames;  // ascending position (stable-sorted at load)
};

struct MovementData {
    // Exporters write the editor's frame rate / 60 (1 at most in practice); far larger values
    // only make a step cross passes by the million.
    static constexpr float MAX_SPEED = 100;

    std::string name;
    int duration = 0;  // frames; 0 = static pose
    bool loop = true;
    int blendTicks = 0;  // blend-in length from the current pose
    int passTicks = 0;   // ticks per pass; 0 = duration
    int easing = 0;      // fallback easing for keys whose own easing is 0
    float speed = 1;     // ticks per second = 60 × speed, at most MAX_SPEED
    std::vector<TrackData> tracks;

    // May be null.
    const TrackData* findTrack(const std::string& boneName) const {
        for (const TrackData& t : tracks)
            if (t.bone == boneName) return &t;
        return nullptr;
    }
    int ticksPerPass() const { return passTicks > 0 ? passTicks : duration; }
};

struct AnimationData {
    std::string name;                     // equals its armature's name
    std::vector<MovementData> movements;  // index order; entry 0 gives the initial pose

    // −1 when absent.
    int indexOf(const std::string& movementName) const {
        for (size_t i = 0; i < movements.size(); ++i)
            if (movements[i].name == movementName) return static_cast<int>(i);
        return -1;
    }
};

}  // namespace engine
