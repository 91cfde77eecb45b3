#pragma once

#include "engine/action/Action.h"

namespace engine {

// An action with a known duration (seconds; 0 for instant actions).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration < 0 ? 0 : duration; }

protected:
    FiniteTimeAction() = default;

    float _duration = 0;
};

}  // namespace engine
