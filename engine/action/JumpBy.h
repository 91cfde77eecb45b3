#pragma once

#include "engine/action/ActionInterval.h"
#include "engine/base/Types.h"

namespace engine {

// Moves the target by a delta in `jumps` parabolic hops of the given height. Adds up with other
// moves running at the same time, like MoveBy.
class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    JumpBy() = default;
    void initJump(float duration, const Vec2& delta, float height, int jumps);

    Vec2 _delta;
    float _height = 0;
    int _jumps = 1;
    Vec2 _startPosition;
    Vec2 _previousPosition;
};

}  // namespace engine
