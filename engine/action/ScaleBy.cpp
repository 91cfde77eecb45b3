/*
 * Turns factors into end scales at each start and lets ScaleTo blend to them.
 */
#include "engine/action/ScaleBy.h"

#include "engine/node/Node.h"

namespace engine {

ScaleBy* ScaleBy::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY) {
    auto* action = new ScaleBy();
    action->initWithDuration(duration);
    action->_byX = scaleX;
    action->_byY = scaleY;
    action->autorelease();
    return action;
}

void ScaleBy::startWithTarget(Node* target) {
    // The ends must be set before ScaleTo starts, as it derives its deltas from them. A restart
    // compounds: factor 1.5 takes 2 to 3, then 4.5.
    _endX = target->getScaleX() * _byX;
    _endY = target->getScaleY() * _byY;
    ScaleTo::startWithTarget(target);
}

}  // namespace engine
