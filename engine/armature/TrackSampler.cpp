#include "engine/armature/TrackSampler.h"

#include <cmath>

#include "engine/armature/Easing.h"

namespace engine {

namespace {

int visibleIndex(int index, int displayCount) { return (index >= 0 && index < displayCount) ? index : -1; }

FrameColor colorOf(const FrameData& f) { return f.hasColor ? f.color : FrameColor{}; }

uint8_t lerpChannel(uint8_t a, uint8_t b, float t) {
    const float v = a + t * (float(b) - float(a));
    return static_cast<uint8_t>(std::lround(std::fmin(255.f, std::fmax(0.f, v))));
}

FrameColor lerpColor(const FrameColor& a, const FrameColor& b, float t) {
    return {lerpChannel(a.a, b.a, t), lerpChannel(a.r, b.r, t), lerpChannel(a.g, b.g, t), lerpChannel(a.b, b.b, t)};
}

void holdKey(TrackSample& s, const FrameData& key) {
    s.delta = key.delta;
    s.colorChanged = key.hasColor;
    s.color = colorOf(key);
}

}  // namespace

TrackSample sampleTrack(const TrackData& track, int movementEasing, float position, int displayCount) {
    TrackSample s;
    const std::vector<FrameData>& keys = track.frames;
    if (keys.empty()) {
        s.displayIndex = -1;
        return s;
    }
    // The last key at or before the position (keys sorted; equal positions: the later one).
    size_t a = 0;
    while (a + 1 < keys.size() && keys[a + 1].position <= position) ++a;
    const FrameData& A = keys[a];
    s.keyIndex = int(a);
    s.displayIndex = visibleIndex(A.displayIndex, displayCount);
    s.z = A.z;

    const bool beforeFirst = position < A.position;
    if (beforeFirst || a + 1 == keys.size()) {
        holdKey(s, A);
        return s;
    }
    const FrameData& B = keys[a + 1];
    const int easing = A.easing != 0 ? A.easing : movementEasing;
    const bool aHidden = s.displayIndex < 0;
    const bool bHidden = visibleIndex(B.displayIndex, displayCount) < 0;
    float t;
    if (!A.tween || easing == EASING_NO_TWEEN || (bHidden && !aHidden)) {
        t = 0;
    } else if (aHidden && !bHidden) {
        t = 1;
    } else {
        t = easeProgress(easing, (position - A.position) / float(B.position - A.position), A.easingParams);
    }
    s.delta = lerpTransform(A.delta, B.delta, t);
    s.colorChanged = A.hasColor || B.hasColor;
    s.color = lerpColor(colorOf(A), colorOf(B), t);
    return s;
}

}  // namespace engine
