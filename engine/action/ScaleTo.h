#pragma once

#include "engine/action/ActionInterval.h"

namespace engine {

// Scales the target from its scale at the start to the given scale.
class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ScaleTo() = default;
    void initScale(float duration, float sx, float sy);

    float _startX = 1, _startY = 1;
    float _endX = 1, _endY = 1;
    float _deltaX = 0, _deltaY = 0;
};

}  // namespace engine
