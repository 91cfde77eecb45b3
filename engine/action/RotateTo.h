#pragma once

#include "engine/action/ActionInterval.h"

namespace engine {

// Rotates the target to an angle in degrees, turning the short way round (at most 180 degrees);
// at the end the rotation is exactly the given angle.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float angle);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float _end = 0;
    float _start = 0;
    float _delta = 0;
};

}  // namespace engine
