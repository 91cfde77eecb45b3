/*
 * Maps overall progress to rounds of the inner action, driving it through update() rather than
 * step(). A large step finishes several rounds in order, each one stopped before the next starts.
 */
#include "engine/action/Repeat.h"

#include <algorithm>

namespace engine {

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
    if (!action) return nullptr;
    auto* repeat = new Repeat();
    repeat->_inner.reset(action);
    repeat->_times = times;
    repeat->initWithDuration(action->getDuration() * float(times));
    repeat->autorelease();
    return repeat;
}

Repeat::~Repeat() = default;

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _completed = 0;
    if (_times > 0) _inner->startWithTarget(target);
}

void Repeat::stop() {
    // After the last round update() has already stopped the inner action, so only an unfinished
    // one is stopped here.
    if (_completed < _times) _inner->stop();
    ActionInterval::stop();
}

void Repeat::update(float t) {
    const double tolerance = kActionTimeEpsilon * (1.0 + _duration);
    const double now = double(t) * _duration;
    const double d = _inner->getDuration();
    while (_completed < _times) {
        // With d = 0.5 and 3 rounds, t = 0.5 gives now = 0.75: round one finishes and round two
        // gets progress 0.5. A zero d always takes this branch, so the division below never sees
        // it.
        if (t >= 1 || now + tolerance >= d * (_completed + 1)) {
            _inner->update(1);
            _inner->stop();
            ++_completed;
            if (_completed < _times) _inner->startWithTarget(_target);
            continue;
        }
        _inner->update(float(std::clamp((now - d * _completed) / d, 0.0, 1.0)));
        break;
    }
}

}  // namespace engine
