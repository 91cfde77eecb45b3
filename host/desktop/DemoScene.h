#pragma once

#include "engine/node/Scene.h"

namespace desktop {

// A scene of everything the renderer draws, from pictures made in code: a colour background,
// draw-node shapes, rotated, scaled and mirrored sprites, a nine-slice panel with text in two
// scripts, and a menu of picture buttons whose taps are logged.
class DemoScene : public engine::Scene {
public:
    static DemoScene* create();
    bool init() override;

protected:
    DemoScene() = default;
};

}  // namespace desktop
