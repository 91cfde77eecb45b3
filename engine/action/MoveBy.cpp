/*
 * Recomputes the position from a start point that shifts with outside movement, instead of adding
 * small increments.
 */
#include "engine/action/MoveBy.h"

#include "engine/node/Node.h"

namespace engine {

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* action = new MoveBy();
    action->initWithDuration(duration);
    action->_delta = delta;
    action->autorelease();
    return action;
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startPosition = _previousPosition = target->getPosition();
}

void MoveBy::update(float t) {
    if (!_target) return;
    // Whatever moved the target since our last step (another action) is kept.
    _startPosition += _target->getPosition() - _previousPosition;
    // With start 0, delta 10 and t = 0.5 this gives 5; if another action then adds 3, the start
    // becomes 3 and the move ends at 13.
    Vec2 position = _startPosition + _delta * t;
    _target->setPosition(position);
    _previousPosition = position;
}

}  // namespace engine
