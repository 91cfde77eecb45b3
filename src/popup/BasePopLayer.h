#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Types.h"
#include "engine/node/Layer.h"
#include "engine/ui/Widget.h"

namespace engine {
class Button;
class LayerColor;
}  // namespace engine

// The modal base of every pop-up: a half-transparent black layer over the window, and a layer
// that claims every touch reaching it, so nothing behind it reacts while it is in the scene with
// touches enabled. Pops a window panel in and shrinks it away, after which the pop-up takes
// itself off its parent (which releases it). Engine thread only.
class BasePopLayer : public engine::Layer {
public:
    // A plain pop-up (a layer, despite the name), autoreleased; null when init fails.
    static BasePopLayer* createScene();
    bool init() override;

    // Scale 0, then to 1 in 0.2 s.
    void popLayer(engine::Node* panel);
    // Scale to 0 in 0.2 s on `panel`, then deleteLayer(). `panel` may be null: then at once.
    void removePopLayer(engine::Node* panel);
    // Off the parent; the engine then releases the pop-up.
    void deleteLayer();
    // Content size of the dimming layer and of the pop-up; the dimming stays where it is.
    void setLayerConentSize(const engine::Size& size);

    // Claims every touch.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

    // A window's buttons send their touches here with their tag; the base ignores them.
    virtual void touchEvent(engine::Ref* sender, engine::Widget::TouchEventType event, int tag);

    static constexpr float kAnimationSeconds = 0.2f;

protected:
    BasePopLayer() = default;

    // Finds each named button under `from` (a missing one gets the layout's one line) and sends
    // its touches to touchEvent with its tag. The buttons in the order named, null where missing.
    std::vector<engine::Button*> bindButtons(engine::Node* from, const std::string& layout,
                                             std::initializer_list<std::pair<const char*, int>> buttons);

    // The dimming layer, child "layercolor" at z 0; lives as long as the pop-up.
    engine::LayerColor* layerColor = nullptr;
};
