#pragma once

#include "engine/action/FadeTo.h"

namespace engine {

// Fades the target from its current opacity to fully transparent.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
};

}  // namespace engine
