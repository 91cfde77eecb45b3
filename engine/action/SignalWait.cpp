#include "engine/action/SignalWait.h"

#include <algorithm>

namespace engine {

SignalWait* SignalWait::create(float maxDuration) {
    auto* action = new SignalWait();
    action->initWithDuration(maxDuration);
    action->_maxDuration = action->getDuration();
    action->autorelease();
    return action;
}

void SignalWait::signal() {
    if (_signalled) return;
    _signalled = true;
    // Running: it ends at the time it has reached. Not started yet: it will take no time. Already
    // over: its length stays what it was.
    if (_target) {
        setDuration(float(std::min(_waited, double(_maxDuration))));
    } else if (!_started) {
        setDuration(0);
    }
}

void SignalWait::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _started = true;
    _waited = 0;
    setDuration(_signalled ? 0 : _maxDuration);
}

void SignalWait::update(float t) {
    if (!_signalled) _waited = std::max(_waited, double(t) * _duration);
}

}  // namespace engine
