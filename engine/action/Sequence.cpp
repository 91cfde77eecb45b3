#include "engine/action/Sequence.h"

#include <algorithm>

namespace engine {

Sequence* Sequence::createWithVector(const std::vector<FiniteTimeAction*>& actions) {
    auto* sequence = new Sequence();
    double total = 0;
    for (FiniteTimeAction* action : actions) {
        if (!action) continue;
        sequence->_actions.emplace_back(action);
        total += action->getDuration();
    }
    sequence->initWithDuration(float(total));
    sequence->autorelease();
    return sequence;
}

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    return createWithVector({first, second});
}

Sequence::~Sequence() = default;

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _current = 0;
    _currentStarted = false;
    _currentStart = 0;
    refreshDuration();
}

void Sequence::stop() {
    if (_currentStarted && _current < _actions.size()) _actions[_current]->stop();
    _currentStarted = false;
    ActionInterval::stop();
}

void Sequence::refreshDuration() {
    double total = _currentStart;
    for (size_t i = _current; i < _actions.size(); ++i) total += _actions[i]->getDuration();
    setDuration(float(total));
}

void Sequence::update(float t) {
    // Progress arrives as a float fraction; allow for its rounding when matching member ends.
    const double tolerance = kActionTimeEpsilon * (1.0 + _duration);
    const double now = double(t) * _duration;
    // Every member whose end has been reached is finished (started, set to 1, stopped) in
    // order, so a big step never skips one; the first unfinished member gets its progress.
    while (_current < _actions.size()) {
        FiniteTimeAction* action = _actions[_current].get();
        if (!_currentStarted) {
            action->startWithTarget(_target);
            _currentStarted = true;
        }
        // Read each time: a member may have ended early since the last look.
        const double d = action->getDuration();
        if (t >= 1 || now + tolerance >= _currentStart + d) {
            action->update(1);
            action->stop();
            _currentStart += action->getDuration();
            ++_current;
            _currentStarted = false;
            continue;
        }
        action->update(float(std::clamp((now - _currentStart) / d, 0.0, 1.0)));
        // Ended early in this very update: look at its new end again.
        if (action->getDuration() < d) continue;
        break;
    }
    refreshDuration();
}

}  // namespace engine
