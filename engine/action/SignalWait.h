#pragma once

#include "engine/action/ActionInterval.h"

namespace engine {

// Waits until signal() or for at most its maximum duration, changing nothing (an animation
// script waiting until an avatar's movement completes, with a time-out). A signal ends the wait
// where it stands: the wait's duration becomes the time it has waited so far, so the next step
// finishes it and a Sequence or Spawn holding it (nested too) moves on with that step's time,
// while every other action still advances only by the frames that pass. Repeat keeps its full
// length. The signal stays: a wait signalled before it starts, or started again, ends at once.
// Hold it with a WeakRef where the signal may come after the wait is gone.
class SignalWait : public ActionInterval {
public:
    static SignalWait* create(float maxDuration);

    void signal();
    bool isSignalled() const { return _signalled; }
    float getMaxDuration() const { return _maxDuration; }

    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    SignalWait() = default;

    float _maxDuration = 0;
    double _waited = 0;  // local time of the last update
    bool _signalled = false;
    bool _started = false;
};

}  // namespace engine
