/*
 * Blends opacity linearly from the value read at each start to the fixed end value.
 */
#include "engine/action/FadeTo.h"

#include <cmath>

#include "engine/node/Node.h"

namespace engine {

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* action = new FadeTo();
    action->initFade(duration, opacity);
    action->autorelease();
    return action;
}

void FadeTo::initFade(float duration, uint8_t opacity) {
    initWithDuration(duration);
    _to = opacity;
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _from = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!_target) return;
    float value = float(_from) + (float(_to) - float(_from)) * t;
    // Rounded rather than cut off: from 255 to 0 at t = 0.5 gives 127.5, stored as 128. Progress
    // must stay in [0, 1] for the result to fit a byte.
    _target->setOpacity(uint8_t(std::lround(value)));
}

}  // namespace engine
