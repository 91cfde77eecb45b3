#include "engine/armature/ArmatureAnimation.h"

#include <algorithm>
#include <cmath>

#include "engine/armature/Armature.h"
#include "engine/armature/TrackSampler.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

constexpr double kHalfPi = 1.57079632679489661923;
constexpr double kMaxTicksPerSecond = 60.0 * MovementData::MAX_SPEED;

double fraction(double v) { return v - std::floor(v); }

uint8_t mixChannel(uint8_t a, uint8_t b, float t) {
    return static_cast<uint8_t>(std::lround(std::clamp(a + t * (float(b) - float(a)), 0.f, 255.f)));
}

FrameColor mixColor(const FrameColor& a, const FrameColor& b, float t) {
    return {mixChannel(a.a, b.a, t), mixChannel(a.r, b.r, t), mixChannel(a.g, b.g, t), mixChannel(a.b, b.b, t)};
}

const std::string kNoMovement;

}  // namespace

ArmatureAnimation::ArmatureAnimation(Armature* armature) : _armature(armature) {}

const std::string& ArmatureAnimation::getCurrentMovementID() const { return _movement ? _movement->name : kNoMovement; }

int ArmatureAnimation::getMovementCount() const {
    const AnimationData* data = _armature->getAnimationData();
    return data ? int(data->movements.size()) : 0;
}

int ArmatureAnimation::getCurrentFrameIndex() const {
    if (!_movement || _movement->duration <= 1) return 0;
    const double u = _loop ? fraction(_progress) : std::min(_progress, 1.0);
    return int(u * (_movement->duration - 1));
}

// ---- control ------------------------------------------------------------------------------

void ArmatureAnimation::play(const std::string& movementName, int durationTo, int loop) {
    const AnimationData* data = _armature->getAnimationData();
    const int index = data ? data->indexOf(movementName) : -1;
    if (index < 0) {
        log("ArmatureAnimation::play: armature %s has no movement '%s'", _armature->getName().c_str(),
            movementName.c_str());
        return;
    }
    start(index, durationTo, loop);
}

void ArmatureAnimation::playWithIndex(int index, int durationTo, int loop) {
    if (index < 0 || index >= getMovementCount()) {
        log("ArmatureAnimation::playWithIndex: armature %s has no movement %d", _armature->getName().c_str(), index);
        return;
    }
    start(index, durationTo, loop);
}

void ArmatureAnimation::start(int index, int durationTo, int loop) {
    const MovementData& m = _armature->getAnimationData()->movements[size_t(index)];
    const bool restart = _movement == &m;
    _movement = &m;
    _movementIndex = index;
    ++_generation;
    _frameEvents.clear();
    _movementEvents.clear();
    _loop = loop < 0 ? m.loop : loop > 0;
    _blendTicks = restart ? 0 : (durationTo < 0 ? m.blendTicks : durationTo);
    _blendElapsed = 0;
    _progress = 0;
    _playing = true;
    _paused = false;
    _complete = false;
    _passBegun = false;

    _bones.clear();
    _keys.clear();
    _blends.clear();
    _anyEvents = false;
    for (Bone* bone : _armature->getBones()) {
        BoneState s;
        s.bone = bone;
        s.track = m.findTrack(bone->getName());
        if (s.track && s.track->frames.empty()) s.track = nullptr;
        if (s.track) {
            // Packed once per play, so a frame reads each bone's keys from one run of memory.
            s.firstKey = uint32_t(_keys.size());
            s.keyCount = uint32_t(s.track->frames.size());
            for (const FrameData& key : s.track->frames) {
                _keys.push_back(packKey(key));
                s.hasEvents = s.hasEvents || _keys.back().hasEvent;
            }
            _anyEvents = _anyEvents || s.hasEvents;
        }
        s.phase = (_loop && s.track) ? float(fraction(1.0 - s.track->delay)) : 0.f;
        if (!s.track) bone->applyKeyDisplayIndex(-1);  // no track: hidden during this movement
        _bones.push_back(s);
    }
    if (_blendTicks > 0) {
        // The first keys' displays and z take effect as the blend begins; the values move there.
        for (BoneState& s : _bones) {
            if (!s.track) continue;
            const TrackSample target = sample(s, bonePosition(s, 0));
            s.blend = int(_blends.size());
            BoneBlend& b = _blends.emplace_back();
            b.from = s.bone->getFrameDelta();
            b.fromColor = s.bone->getFrameColor();
            b.to = target.delta;
            b.toColor = target.color;
            b.color = target.colorChanged;
            s.lastKey = target.keyIndex;
            s.bone->applyKeyDisplayIndex(target.displayIndex);
            s.bone->setFrameZ(target.z);
        }
    } else {
        for (BoneState& s : _bones) poseAt(s, bonePosition(s, 0));
    }
}

void ArmatureAnimation::stop() { _playing = false; }
void ArmatureAnimation::pause() { _paused = true; }
void ArmatureAnimation::resume() { _paused = false; }

void ArmatureAnimation::setSpeedScale(float scale) {
    _speedScale = scale;
    // Nested armatures take the host's speed.
    for (Bone* bone : _armature->getBones())
        for (int i = 0; i < bone->getDisplayCount(); ++i)
            if (auto* nested = dynamic_cast<Armature*>(bone->getDisplay(i)))
                nested->getAnimation()->setSpeedScale(scale);
}

void ArmatureAnimation::applyInitialPose() {
    const AnimationData* data = _armature->getAnimationData();
    const MovementData* first = (data && !data->movements.empty()) ? &data->movements[0] : nullptr;
    for (Bone* bone : _armature->getBones()) {
        const TrackData* track = first ? first->findTrack(bone->getName()) : nullptr;
        if (!track || track->frames.empty()) {
            bone->applyKeyDisplayIndex(0);
            continue;
        }
        const TrackSample s = sampleTrack(*track, first->easing, 0, bone->getDisplayCount());
        bone->setFramePose(s.delta);
        if (s.colorChanged) bone->setFrameColor(s.color);
        bone->applyKeyDisplayIndex(s.displayIndex);
        bone->setFrameZ(s.z);
    }
}

void ArmatureAnimation::forgetBone(Bone* bone) {
    _bones.erase(std::remove_if(_bones.begin(), _bones.end(), [&](const BoneState& s) { return s.bone == bone; }),
                 _bones.end());
    _frameEvents.erase(
        std::remove_if(_frameEvents.begin(), _frameEvents.end(), [&](const FrameEvent& e) { return e.bone == bone; }),
        _frameEvents.end());
}

// ---- time ---------------------------------------------------------------------------------

float ArmatureAnimation::bonePosition(const BoneState& s, double progress) const {
    if (!_movement || _movement->duration <= 1) return 0;
    double u = progress + s.phase;
    if (!_loop) {
        u = std::min(u, 1.0);
    } else if (u >= 1 && u < 2) {
        // The usual case (progress and phase both below one): the same value as the floor's.
        u -= 1;
    } else if (u >= 2 || u < 0) {
        u = fraction(u);
    }
    return float(u * (_movement->duration - 1));
}

TrackSample ArmatureAnimation::sample(BoneState& s, float position) {
    return samplePackedKeys(_keys.data() + s.firstKey, s.keyCount, s.cursor, _movement->easing, position,
                            s.bone->getDisplayCount());
}

void ArmatureAnimation::poseAt(BoneState& s, float position) {
    if (!s.track) return;
    Bone* bone = s.bone;
    const TrackSample smp = sample(s, position);
    bone->setFramePose(smp.delta);
    if (smp.colorChanged) bone->setFrameColor(smp.color);
    // Display and z change only when a new key is reached.
    if (smp.keyIndex != s.lastKey) {
        s.lastKey = smp.keyIndex;
        bone->applyKeyDisplayIndex(smp.displayIndex);
        bone->setFrameZ(smp.z);
    }
}

void ArmatureAnimation::poseBlend(float progress) {
    for (BoneState& s : _bones) {
        if (!s.track) continue;
        if (s.blend < 0) continue;
        const BoneBlend& b = _blends[size_t(s.blend)];
        s.bone->setFramePose(lerpTransformShortestSkew(b.from, b.to, progress));
        if (b.color) s.bone->setFrameColor(mixColor(b.fromColor, b.toColor, progress));
    }
}

void ArmatureAnimation::collectFrameEvents(const BoneState& s, double from, double to, bool includeFrom) {
    if (!s.track || !s.hasEvents) return;
    const int span = _movement->duration - 1;
    const double lo = from + s.phase, hi = to + s.phase;
    // A movement that plays once has one pass; a looping one may cross several in one step.
    const long lastPass = _loop ? long(std::floor(hi)) : 0;
    const int current = int(bonePosition(s, to));
    for (long pass = long(std::floor(lo)); pass <= lastPass; ++pass) {
        for (size_t k = 0; k < s.keyCount; ++k) {
            if (!_keys[s.firstKey + k].hasEvent) continue;
            const FrameData& key = s.track->frames[k];
            if (key.position > span) continue;
            const double at = double(pass) + (span > 0 ? double(key.position) / span : 0.0);
            if ((at > lo || (includeFrom && at == lo)) && at <= hi)
                _frameEvents.push_back({s.bone, key.event, key.position, current});
        }
    }
}

bool ArmatureAnimation::update(float dt) {
    if (!_playing || _paused || !_movement) return false;
    // Hitch guard: a step of more than a second is skipped.
    if (!(dt > 0) || dt > 1.0f) return false;
    double ticks = double(dt) * 60.0 * _movement->speed * _speedScale;
    if (!(ticks > 0)) return false;
    // However large the speed scale, a step advances no further than the fastest speed an export
    // may have: the passes one step crosses (one loop event each) stay few and fit a long.
    ticks = std::min(ticks, double(dt) * kMaxTicksPerSecond);
    _eventMovement = _movement->name;

    if (_blendElapsed < _blendTicks) {
        _blendElapsed += ticks;
        if (_blendElapsed < _blendTicks) {
            poseBlend(float(std::sin(_blendElapsed / _blendTicks * kHalfPi)));
            return false;
        }
        ticks = _blendElapsed - _blendTicks;
    }

    if (_movement->duration == 0) {
        // A static pose: no passes, no events.
        for (BoneState& s : _bones) poseAt(s, 0);
        _playing = false;
        _complete = true;
        return false;
    }

    const bool firstUpdate = !_passBegun;
    _passBegun = true;
    const double from = _progress;
    double to = from + ticks / double(_movement->ticksPerPass());
    const bool ends = !_loop && to >= 1.0;
    if (ends) to = 1.0;

    // One pass over the bones: each one's frame events are queued (bone after bone, as they are
    // delivered), then its pose is set, and while the played bones are the armature's, in its
    // order (parents first), its world values follow, while its data is at hand.
    const bool events = _frameCallback && _anyEvents;
    const std::vector<Bone*>& order = _armature->getBones();
    bool worldDone = order.size() == _bones.size();
    for (size_t i = 0; i < _bones.size(); ++i) {
        BoneState& s = _bones[i];
        if (events) collectFrameEvents(s, from, to, firstUpdate);
        poseAt(s, bonePosition(s, to));
        worldDone = worldDone && order[i] == s.bone;
        if (worldDone) _armature->updateWorldTransform(s.bone);
    }

    // Jumping past the whole first pass completes without a start.
    if (firstUpdate && !ends) _movementEvents.push_back(START);
    if (_loop) {
        const long wraps = long(std::floor(to)) - long(std::floor(from));
        for (long i = 0; i < wraps; ++i) _movementEvents.push_back(LOOP_COMPLETE);
        _progress = fraction(to);
    } else {
        _progress = to;
        if (ends) {
            _movementEvents.push_back(COMPLETE);
            _playing = false;
            _complete = true;
        }
    }
    return worldDone;
}

void ArmatureAnimation::dispatchEvents() {
    if (_frameEvents.empty() && _movementEvents.empty()) return;
    const unsigned generation = _generation;
    std::vector<FrameEvent> frames;
    frames.swap(_frameEvents);
    std::vector<MovementEventType> movements;
    movements.swap(_movementEvents);
    const std::string movement = _eventMovement;
    // A callback may play another movement (then the rest of these events are stale) or replace
    // the callbacks, so each call goes through a copy.
    for (const FrameEvent& e : frames) {
        if (generation != _generation) return;
        if (FrameEventCallback cb = _frameCallback) cb(e.bone, e.name, e.origin, e.current);
    }
    for (MovementEventType type : movements) {
        if (generation != _generation) return;
        if (MovementEventCallback cb = _movementCallback) cb(_armature, type, movement);
    }
}

}  // namespace engine
