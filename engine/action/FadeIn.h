#pragma once

#include "engine/action/FadeTo.h"

namespace engine {

// Fades the target from its current opacity to fully opaque.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
};

}  // namespace engine
