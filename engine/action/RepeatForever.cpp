#include "engine/action/RepeatForever.h"

namespace engine {

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) return nullptr;
    auto* repeat = new RepeatForever();
    repeat->_inner.reset(action);
    repeat->autorelease();
    return repeat;
}

RepeatForever::~RepeatForever() = default;

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

void RepeatForever::stop() {
    _inner->stop();
    ActionInterval::stop();
}

void RepeatForever::step(float dt) {
    _elapsed += dt;
    _inner->step(dt);
    // Time past the end of one round goes into the next, so the rhythm does not drift.
    while (_inner->isDone() && _target) {
        double overflow = _inner->getElapsed() - _inner->getDuration();
        _inner->stop();
        _inner->startWithTarget(_target);
        if (_inner->getDuration() <= 0 || overflow <= kActionTimeEpsilon) break;
        _inner->step(float(overflow));
    }
}

}  // namespace engine
