#include "engine/armature/TrackSampler.h"

#include <cmath>

#include "engine/armature/Easing.h"

namespace engine {

namespace {

int visibleIndex(int index, int displayCount) { return (index >= 0 && index < displayCount) ? index : -1; }

// a + t (b − a) clamped to 0…255 (NaN gives 0) and rounded half away from zero, as lround
// would: v + 0.5 is exact in double for every float v of that range, so truncating it rounds.
uint8_t lerpChannel(uint8_t a, uint8_t b, float t) {
    float v = a + t * (float(b) - float(a));
    v = v > 0.f ? v : 0.f;
    v = v < 255.f ? v : 255.f;
    return static_cast<uint8_t>(int(double(v) + 0.5));
}

FrameColor lerpColor(const FrameColor& a, const FrameColor& b, float t) {
    return {lerpChannel(a.a, b.a, t), lerpChannel(a.r, b.r, t), lerpChannel(a.g, b.g, t), lerpChannel(a.b, b.b, t)};
}

const std::vector<float>& paramsOf(const FrameData& key) { return key.easingParams; }
const std::vector<float>& paramsOf(const PackedKey& key) { return *key.easingParams; }

template <class Key>
FrameColor colorOf(const Key& f) {
    return f.hasColor ? f.color : FrameColor{};
}

// The one sampling rule for both kinds of key; `a` is where the search for the last key at or
// before the position starts (keys sorted; equal positions: the later one).
template <class Key>
TrackSample sampleKeys(const Key* keys, size_t count, size_t a, int movementEasing, float position, int displayCount) {
    TrackSample s;
    while (a + 1 < count && keys[a + 1].position <= position) ++a;
    const Key& A = keys[a];
    s.keyIndex = int(a);
    // The key's own index: a bone shows nothing while it has no display there, and shows one
    // put there later (a dress put on after the movement started) without waiting for a new key.
    s.displayIndex = A.displayIndex;
    s.z = A.z;

    const bool beforeFirst = position < A.position;
    if (beforeFirst || a + 1 == count) {
        s.delta = A.delta;
        s.colorChanged = A.hasColor;
        s.color = colorOf(A);
        return s;
    }
    const Key& B = keys[a + 1];
    const int easing = A.easing != 0 ? A.easing : movementEasing;
    const bool aHidden = visibleIndex(A.displayIndex, displayCount) < 0;
    const bool bHidden = visibleIndex(B.displayIndex, displayCount) < 0;
    float t;
    if (!A.tween || easing == EASING_NO_TWEEN || (bHidden && !aHidden)) {
        t = 0;
    } else if (aHidden && !bHidden) {
        t = 1;
    } else {
        t = easeProgress(easing, (position - A.position) / float(B.position - A.position), paramsOf(A));
    }
    s.delta = lerpTransform(A.delta, B.delta, t);
    // A segment whose keys carry no colour leaves the colour alone: nothing to blend.
    s.colorChanged = A.hasColor || B.hasColor;
    if (s.colorChanged) s.color = lerpColor(colorOf(A), colorOf(B), t);
    return s;
}

}  // namespace

TrackSample sampleTrack(const TrackData& track, int movementEasing, float position, int displayCount) {
    const std::vector<FrameData>& keys = track.frames;
    if (keys.empty()) {
        TrackSample s;
        s.displayIndex = -1;
        return s;
    }
    return sampleKeys(keys.data(), keys.size(), 0, movementEasing, position, displayCount);
}

PackedKey packKey(const FrameData& key) {
    PackedKey k;
    k.delta = key.delta;
    k.position = key.position;
    k.displayIndex = key.displayIndex;
    k.z = key.z;
    k.easing = key.easing;
    k.easingParams = &key.easingParams;
    k.tween = key.tween;
    k.hasColor = key.hasColor;
    k.hasEvent = !key.event.empty();
    k.color = key.color;
    return k;
}

TrackSample samplePackedKeys(const PackedKey* keys, size_t count, size_t& cursor, int movementEasing, float position,
                             int displayCount) {
    // A playhead that went back (a new pass) searches from the first key again; otherwise every
    // key before the cursor is at or before the position too, so the search result is the same.
    size_t start = cursor < count && keys[cursor].position <= position ? cursor : 0;
    TrackSample s = sampleKeys(keys, count, start, movementEasing, position, displayCount);
    cursor = size_t(s.keyIndex);
    return s;
}

}  // namespace engine
