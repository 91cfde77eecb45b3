#pragma once

#include "engine/armature/MovementData.h"

namespace engine {

// The values a bone track gives at one playhead position.
struct TrackSample {
    TransformData delta;        // eased / held delta from the rest pose
    int keyIndex = 0;           // the key at or before the position (the first key before it)
    int displayIndex = 0;       // that key's display; −1 (also for an index beyond the display list)
    int z = 0;                  // that key's draw-order delta
    bool colorChanged = false;  // false: the segment carries no colour, keep the current one
    FrameColor color;
};

// Samples `track` (at least one key) at `position`. `movementEasing` is the fallback easing for
// keys whose own is 0; `displayCount` is the bone's number of displays. A hold (no tween, easing
// 10000) keeps the earlier key; when one end of a segment shows nothing, the visible end's
// values are used for the whole segment.
TrackSample sampleTrack(const TrackData& track, int movementEasing, float position, int displayCount);

}  // namespace engine
