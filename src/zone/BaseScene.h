#pragma once

#include "engine/node/Layer.h"

// The common base layer of the zone's scenes (the dress-up zone and the zone show). It adds no
// data and no behaviour of its own: its initialisation and its enter and leave handlers are the
// engine layer's.
class BaseScene : public engine::Layer {
public:
    // The engine layer's initialisation and its result.
    bool init() override;
    void onEnter() override;
    void onExit() override;

protected:
    BaseScene() = default;
    ~BaseScene() override = default;
};
