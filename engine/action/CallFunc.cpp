/*
 * Runs the stored function on update, whatever the progress; an empty one is skipped because
 * calling it would throw.
 */
#include "engine/action/CallFunc.h"

namespace engine {

CallFunc* CallFunc::create(std::function<void()> function) {
    auto* action = new CallFunc();
    action->_function = std::move(function);
    action->autorelease();
    return action;
}

void CallFunc::update(float) {
    if (_function) _function();
}

}  // namespace engine
