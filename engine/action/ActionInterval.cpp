/*
 * Adds up frame time, ignoring negative steps, and passes the elapsed share of the duration to
 * update().
 */
#include "engine/action/ActionInterval.h"

#include <algorithm>

namespace engine {

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0;
}

void ActionInterval::step(float dt) {
    _elapsed += std::max(0.0f, dt);
    // Asking isDone() first avoids dividing by a zero duration and makes the last progress exactly
    // 1.
    float t = isDone() ? 1.0f : float(std::min(1.0, _elapsed / _duration));
    update(t);
}

bool ActionInterval::isDone() const { return _elapsed + kActionTimeEpsilon >= _duration; }

}  // namespace engine
