/*
 * Starting records the target twice; stopping clears only the working one.
 */
#include "engine/action/Action.h"

namespace engine {

void Action::startWithTarget(Node* target) {
    _target = target;
    _originalTarget = target;
}

void Action::stop() { _target = nullptr; }

void Action::update(float) {}

}  // namespace engine
