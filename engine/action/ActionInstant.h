#pragma once

#include "engine/action/FiniteTimeAction.h"

namespace engine {

// An action with no duration: its whole effect happens in one step.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return _done; }

protected:
    ActionInstant() = default;

    bool _done = false;
};

}  // namespace engine
