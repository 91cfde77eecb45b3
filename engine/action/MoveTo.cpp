/*
 * Reuses MoveBy's motion, setting its delta at each start to the distance left to the end
 * position, so a restart measures again.
 */
#include "engine/action/MoveTo.h"

#include "engine/node/Node.h"

namespace engine {

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* action = new MoveTo();
    action->initWithDuration(duration);
    action->_endPosition = position;
    action->autorelease();
    return action;
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    _delta = _endPosition - target->getPosition();
}

}  // namespace engine
