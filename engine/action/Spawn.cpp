/*
 * Drives several actions side by side from one progress value. An update turns the fraction into
 * elapsed seconds, then into a fraction of each unfinished member's own duration. One flag per
 * member records that it got its final update and its stop, so neither comes twice. The group's
 * length is read again from the members after the start and after an update, since a member may
 * shorten while it runs.
 */
#include "engine/action/Spawn.h"

#include <algorithm>

namespace engine {

Spawn* Spawn::createWithVector(const std::vector<FiniteTimeAction*>& actions) {
    auto* spawn = new Spawn();
    float longest = 0;
    for (FiniteTimeAction* action : actions) {
        if (!action) continue;
        spawn->_actions.emplace_back(action);
        longest = std::max(longest, action->getDuration());
    }
    // Sized after the null members are dropped, so a flag and its action share an index.
    spawn->_finished.assign(spawn->_actions.size(), false);
    spawn->initWithDuration(longest);
    spawn->autorelease();
    return spawn;
}

Spawn::~Spawn() = default;

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    for (size_t i = 0; i < _actions.size(); ++i) {
        _finished[i] = false;
        _actions[i]->startWithTarget(target);
    }
    // Starting can change a length: a SignalWait goes back to its maximum here, or to 0 if already
    // signalled.
    refreshDuration();
}

void Spawn::stop() {
    for (size_t i = 0; i < _actions.size(); ++i)
        if (!_finished[i]) _actions[i]->stop();
    ActionInterval::stop();
}

void Spawn::refreshDuration() {
    float longest = 0;
    for (const auto& action : _actions) longest = std::max(longest, action->getDuration());
    setDuration(longest);
}

void Spawn::update(float t) {
    const double tolerance = kActionTimeEpsilon * (1.0 + _duration);
    // With a duration of 4 and t = 0.5, now is 2: a member lasting 2 ends here, one lasting 4 gets
    // 0.5.
    const double now = double(t) * _duration;
    for (size_t i = 0; i < _actions.size(); ++i) {
        if (_finished[i]) continue;
        FiniteTimeAction* action = _actions[i].get();
        const double d = action->getDuration();
        // Shorter members end early and are finished exactly once (an instant member runs once).
        bool ended = t >= 1 || now + tolerance >= d;
        if (!ended) {
            action->update(float(now / d));
            // A member that ended early in this update, before now, is over too.
            ended = now + tolerance >= action->getDuration();
        }
        if (ended) {
            // Set before the last update and stop, so a stop() of the group called from within
            // them does not stop this member again.
            _finished[i] = true;
            action->update(1);
            action->stop();
        }
    }
    refreshDuration();
}

}  // namespace engine
