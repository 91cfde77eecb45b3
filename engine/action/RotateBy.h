#pragma once

#include "engine/action/ActionInterval.h"

namespace engine {

// Rotates the target by an angle in degrees (clockwise positive).
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float deltaAngle);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float _delta = 0;
    float _start = 0;
};

}  // namespace engine
