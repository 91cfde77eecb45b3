#pragma once

#include "src/popup/BasePopLayer.h"

// The busy indicator: a picture turning once every 3 seconds over the dimming, blocking touches
// while it is up. Its owner sizes and places it and switches visibility and touches together.
class Indicator : public BasePopLayer {
public:
    // Autoreleased; null when init fails.
    static Indicator* create();
    bool init() override;
    // deleteLayer().
    void removeIndicator();

    static const char* const PICTURE;
    static constexpr float kTurnSeconds = 3.0f;

protected:
    Indicator() = default;
};
