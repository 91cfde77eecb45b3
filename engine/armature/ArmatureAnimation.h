#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/armature/MovementData.h"
#include "engine/armature/TrackSampler.h"

namespace engine {

class Armature;
class Bone;

enum MovementEventType { START = 0, COMPLETE = 1, LOOP_COMPLETE = 2 };

// Plays the movements of one armature: blend-in from the current pose, passes over the keys,
// loops, speed, and the movement and frame events. Owned by its armature; writes only into the
// armature's bones.
//
// Time: 60 × movement speed × speed scale ticks per second; steps longer than a second are
// skipped. One pass lasts the movement's pass ticks and sweeps positions 0 … duration − 1.
// Within one update, frame events come first (per bone, in time order, including keys jumped
// over), then the movement events (start, loop completes, complete). Callbacks run after the
// new pose is in place and may play another movement or remove the armature.
class ArmatureAnimation {
public:
    using MovementEventCallback = std::function<void(Armature*, MovementEventType, const std::string& movementID)>;
    using FrameEventCallback =
        std::function<void(Bone*, const std::string& event, int originFrameIndex, int currentFrameIndex)>;

    explicit ArmatureAnimation(Armature* armature);
    ArmatureAnimation(const ArmatureAnimation&) = delete;
    ArmatureAnimation& operator=(const ArmatureAnimation&) = delete;

    // durationTo: blend-in ticks, loop: 0 once, 1 (or more) looping; −1 takes the movement's
    // own `to` / `lp`. An unknown name or index logs a line and changes nothing.
    void play(const std::string& movementName, int durationTo = -1, int loop = -1);
    void playWithIndex(int index, int durationTo = -1, int loop = -1);
    void stop();
    void pause();
    void resume();
    bool isPlaying() const { return _playing && !_paused; }
    bool isPaused() const { return _paused; }
    // True once a non-looping movement has reached its end.
    bool isComplete() const { return _complete; }

    void setSpeedScale(float scale);
    float getSpeedScale() const { return _speedScale; }
    // The movement being played; "" before any.
    const std::string& getCurrentMovementID() const;
    int getCurrentMovementIndex() const { return _movementIndex; }
    int getMovementCount() const;
    // Whole frames into the current pass (0 … duration − 1).
    int getCurrentFrameIndex() const;

    void setMovementEventCallFunc(MovementEventCallback callback) { _movementCallback = std::move(callback); }
    void setFrameEventCallFunc(FrameEventCallback callback) { _frameCallback = std::move(callback); }

    // Advances by dt seconds and poses the bones. Events are queued; dispatchEvents() delivers
    // them (the armature calls it once the world transforms are up to date). True when it has
    // also brought every bone's world values up to date, bone by bone as it posed them (one pass
    // over the bones instead of two); false leaves that to the armature.
    bool update(float dt);
    void dispatchEvents();
    // Poses the bones at the first key of the first movement (nothing plays).
    void applyInitialPose();
    // Drops what refers to a bone leaving the armature.
    void forgetBone(Bone* bone);

private:
    // What every frame reads of a bone, kept small: a large armature's states stay in cache.
    struct BoneState {
        Bone* bone = nullptr;
        const TrackData* track = nullptr;     // null: the bone is hidden in this movement
        size_t cursor = 0;                    // the key the playhead was last found at
        uint32_t firstKey = 0, keyCount = 0;  // the track's keys in _keys
        int lastKey = -1;
        float phase = 0;  // loop phase offset, in passes
        int blend = -1;   // its entry in _blends while blending in
        bool hasEvents = false;
    };
    // Where a bone's blend-in starts and ends.
    struct BoneBlend {
        TransformData from, to;
        FrameColor fromColor, toColor;
        bool color = false;
    };
    struct FrameEvent {
        Bone* bone;
        std::string name;
        int origin, current;
    };

    void start(int index, int durationTo, int loop);
    void poseAt(BoneState& s, float position);
    TrackSample sample(BoneState& s, float position);
    void poseBlend(float progress);
    float bonePosition(const BoneState& s, double progress) const;
    void collectFrameEvents(const BoneState& s, double from, double to, bool includeFrom);

    Armature* _armature;
    const MovementData* _movement = nullptr;
    int _movementIndex = -1;
    std::vector<BoneState> _bones;  // bone order
    std::vector<PackedKey> _keys;   // every played track's keys, bone after bone
    std::vector<BoneBlend> _blends;
    bool _anyEvents = false;  // some played key raises a frame event
    bool _playing = false, _paused = false, _complete = false, _started = false;
    bool _loop = false;
    bool _passBegun = false;  // the first pass has received time
    double _blendTicks = 0, _blendElapsed = 0;
    double _progress = 0;  // passes into the movement (kept below 1 while looping)
    float _speedScale = 1;
    unsigned _generation = 0;  // changes on every play, so stale events are dropped
    std::vector<FrameEvent> _frameEvents;
    std::vector<MovementEventType> _movementEvents;
    std::string _eventMovement;
    MovementEventCallback _movementCallback;
    FrameEventCallback _frameCallback;
};

}  // namespace engine
