#pragma once

#include "engine/action/JumpBy.h"

namespace engine {

// Jumps the target to a position (the delta is taken when the action starts).
class JumpTo : public JumpBy {
public:
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
    void startWithTarget(Node* target) override;

private:
    Vec2 _endPosition;
};

}  // namespace engine
