#pragma once

#include "engine/node/Layer.h"
#include "src/common/IDSSingleton.h"

namespace engine {
class Node;
class Ref;
}  // namespace engine

// The animation test menu of the idle main scene: five picture buttons that open the zone show
// of the test user, a chat of that user with itself, or the dress-up zone. It sits with the zone
// scenes, the highest of the scenes it opens. One process-wide
// layer, made on first use and never released; each main scene takes it in (showIn). Engine
// thread only.
class MainAnimationController : public engine::Layer, public IDSSingleton<MainAnimationController> {
public:
    // The user the menu's scenes show (the module's own user id at start).
    static constexpr int kTestUserId = 9032394;

    // True.
    bool init() override;
    // Adds the label "test" and the menu "Menu"; a menu already built stays the only one.
    virtual void creatTestMenu();
    // What the button of `tag` does; an unknown tag does nothing.
    virtual void touchEvent(engine::Ref* sender, int tag);

    // Moves this layer under `host` (off the scene it stood in) and builds its menu.
    void showIn(engine::Node* host);

protected:
    friend class IDSSingleton<MainAnimationController>;
    MainAnimationController() = default;
    ~MainAnimationController() override = default;
};
