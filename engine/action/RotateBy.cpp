/*
 * Turns the target by a fixed amount from the rotation read at each start.
 */
#include "engine/action/RotateBy.h"

#include "engine/node/Node.h"

namespace engine {

RotateBy* RotateBy::create(float duration, float deltaAngle) {
    auto* action = new RotateBy();
    action->initWithDuration(duration);
    action->_delta = deltaAngle;
    action->autorelease();
    return action;
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getRotation();
}

void RotateBy::update(float t) {
    // Set from _start rather than from the current rotation, so changes others make meanwhile are
    // overwritten.
    if (_target) _target->setRotation(_start + _delta * t);
}

}  // namespace engine
