/*
 * Picks the shorter turn at the start and blends along it.
 */
#include "engine/action/RotateTo.h"

#include <cmath>

#include "engine/node/Node.h"

namespace engine {

RotateTo* RotateTo::create(float duration, float angle) {
    auto* action = new RotateTo();
    action->initWithDuration(duration);
    action->_end = angle;
    action->autorelease();
    return action;
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getRotation();
    // fmod leaves a difference between -360 and 360, which one correction brings within 180: from
    // 350 to 10 gives -340, then 20.
    float diff = std::fmod(_end - _start, 360.0f);
    if (diff > 180) diff -= 360;
    if (diff < -180) diff += 360;
    _delta = diff;
}

void RotateTo::update(float t) {
    if (!_target) return;
    // The blend could end a full turn away, at 370 instead of 10, so the last step sets the angle
    // itself.
    _target->setRotation(t >= 1 ? _end : _start + _delta * t);
}

}  // namespace engine
