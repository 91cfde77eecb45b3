#pragma once

#include <cstddef>
#include <vector>

#include "engine/armature/MovementData.h"

namespace engine {

// The values a bone track gives at one playhead position.
struct TrackSample {
    TransformData delta;        // eased / held delta from the rest pose
    int keyIndex = 0;           // the key at or before the position (the first key before it)
    int displayIndex = 0;       // that key's display as the export names it (the bone clamps it)
    int z = 0;                  // that key's draw-order delta
    bool colorChanged = false;  // false: the segment carries no colour, keep the current one
    FrameColor color;
};

// Samples `track` (at least one key) at `position`. `movementEasing` is the fallback easing for
// keys whose own is 0; `displayCount` is the bone's number of displays. A hold (no tween, easing
// 10000) keeps the earlier key; when one end of a segment shows nothing, the visible end's
// values are used for the whole segment.
TrackSample sampleTrack(const TrackData& track, int movementEasing, float position, int displayCount);

// What a played movement keeps of one key: the values sampling reads, packed so that a bone's
// keys lie next to each other.
struct PackedKey {
    TransformData delta;
    int position = 0;
    int displayIndex = 0;
    int z = 0;
    int easing = 0;
    const std::vector<float>* easingParams = nullptr;  // the export's; never null once packed
    bool tween = true;
    bool hasColor = false;
    bool hasEvent = false;
    FrameColor color;
};

PackedKey packKey(const FrameData& key);

// sampleTrack over packed keys (count ≥ 1), searching onward from `cursor`, which is moved to
// the key found: a playhead that moves forward finds its key without looking at the earlier
// ones. The result is the same as sampleTrack's for the same keys.
TrackSample samplePackedKeys(const PackedKey* keys, size_t count, size_t& cursor, int movementEasing, float position,
                             int displayCount);

}  // namespace engine
