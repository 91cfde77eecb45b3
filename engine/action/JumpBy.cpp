/*
 * Moves the target along a straight line and adds a parabolic height on top. Position changes made
 * by others between updates are folded into the start position, so they are kept.
 */
#include "engine/action/JumpBy.h"

#include <cmath>

#include "engine/node/Node.h"

namespace engine {

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    auto* action = new JumpBy();
    action->initJump(duration, delta, height, jumps);
    action->autorelease();
    return action;
}

void JumpBy::initJump(float duration, const Vec2& delta, float height, int jumps) {
    initWithDuration(duration);
    _delta = delta;
    _height = height;
    _jumps = jumps;
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startPosition = _previousPosition = target->getPosition();
}

void JumpBy::update(float t) {
    if (!_target) return;
    // Each hop is a parabola over its share of the time, zero at both ends.
    float hop = 0;
    if (_jumps > 0 && t < 1) {
        float phase = std::fmod(t * float(_jumps), 1.0f);
        // The factor 4 makes the peak equal _height: with 2 jumps and t = 0.25, phase is 0.5 and
        // hop is _height * 4 * 0.25.
        hop = _height * 4 * phase * (1 - phase);
    }
    // _previousPosition includes the last hop, so the difference holds only outside movement.
    _startPosition += _target->getPosition() - _previousPosition;
    Vec2 position(_startPosition.x + _delta.x * t, _startPosition.y + _delta.y * t + hop);
    _target->setPosition(position);
    _previousPosition = position;
}

}  // namespace engine
