/*
 * Reuses JumpBy's motion with a delta worked out at each start from the end position.
 */
#include "engine/action/JumpTo.h"

#include "engine/node/Node.h"

namespace engine {

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    auto* action = new JumpTo();
    // The zero delta is a placeholder that startWithTarget() overwrites.
    action->initJump(duration, Vec2::ZERO, height, jumps);
    action->_endPosition = position;
    action->autorelease();
    return action;
}

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    _delta = _endPosition - target->getPosition();
}

}  // namespace engine
