/*
 * A fade whose end opacity is fixed at 0; FadeTo does the rest.
 */
#include "engine/action/FadeOut.h"

namespace engine {

FadeOut* FadeOut::create(float duration) {
    auto* action = new FadeOut();
    action->initFade(duration, 0);
    action->autorelease();
    return action;
}

}  // namespace engine
