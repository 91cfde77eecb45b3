#pragma once

#include "engine/action/FiniteTimeAction.h"

namespace engine {

// Base of the timed actions: accumulates elapsed time and maps it to progress in [0, 1].
// The first step counts its full dt, so advancing by the whole duration at once finishes it.
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    double getElapsed() const { return _elapsed; }

protected:
    ActionInterval() = default;
    void initWithDuration(float duration) { setDuration(duration); }

    // Elapsed time in double: hundreds of 1/24 s frames must still add up to the duration.
    double _elapsed = 0;
};

// Tolerance when comparing accumulated frame time with a duration.
constexpr double kActionTimeEpsilon = 1e-6;

}  // namespace engine
