/*
 * Blends both scale axes linearly and independently, from the values read at each start to the
 * stored ends.
 */
#include "engine/action/ScaleTo.h"

#include "engine/node/Node.h"

namespace engine {

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    auto* action = new ScaleTo();
    action->initScale(duration, scaleX, scaleY);
    action->autorelease();
    return action;
}

void ScaleTo::initScale(float duration, float sx, float sy) {
    initWithDuration(duration);
    _endX = sx;
    _endY = sy;
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startX = target->getScaleX();
    _startY = target->getScaleY();
    // Taken here and not in create(), because the start scale is only known now; ScaleBy fills in
    // the ends just before this runs.
    _deltaX = _endX - _startX;
    _deltaY = _endY - _startY;
}

void ScaleTo::update(float t) {
    if (!_target) return;
    // From 1 to 3, the delta is 2 and t = 0.25 gives 1.5.
    _target->setScaleX(_startX + _deltaX * t);
    _target->setScaleY(_startY + _deltaY * t);
}

}  // namespace engine
