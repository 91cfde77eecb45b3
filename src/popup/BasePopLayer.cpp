/*
 * Builds the dimming and touch blocking that pop-ups share, and runs the scale animations that
 * open and close a window panel. A subclass calls init() first, then adds its panel and plays
 * popLayer() on it. bindButtons() funnels the touches of the named buttons into the virtual
 * touchEvent(), where the tag tells them apart. Closing goes from removePopLayer() through the
 * shrink action to deleteLayer().
 */
#include "src/popup/BasePopLayer.h"

#include "engine/action/CallFunc.h"
#include "engine/action/ScaleTo.h"
#include "engine/action/Sequence.h"
#include "engine/app/Director.h"
#include "engine/base/WeakRef.h"
#include "engine/node/LayerColor.h"
#include "engine/ui/Button.h"
#include "src/tools/LayoutChild.h"

BasePopLayer* BasePopLayer::createScene() {
    auto* layer = new BasePopLayer();
    return engine::created(layer, layer->init());
}

bool BasePopLayer::init() {
    if (!engine::Layer::init()) return false;
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    layerColor = engine::LayerColor::create(engine::Color4B(0, 0, 0, 128), visible.width, visible.height);
    // With the anchor honoured and centred, the position below is the layer's middle, so a later
    // setLayerConentSize() resizes the dimming around the window's centre.
    layerColor->setIgnoreAnchorPointForPosition(false);
    layerColor->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    layerColor->setPosition(visible.width / 2, visible.height / 2);
    addChild(layerColor, 0, "layercolor");
    setTouchMode(engine::Touch::DispatchMode::ONE_BY_ONE);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

void BasePopLayer::touchEvent(engine::Ref*, engine::Widget::TouchEventType, int) {}

std::vector<engine::Button*> BasePopLayer::bindButtons(engine::Node* from, const std::string& layout,
                                                       std::initializer_list<std::pair<const char*, int>> buttons) {
    std::vector<engine::Button*> found;
    for (const auto& [name, tag] : buttons) {
        auto* button = LayoutChild::find<engine::Button>(from, name, layout, "button");
        if (button) {
            // Before C++20 a lambda cannot capture a structured binding, so the tag is copied into
            // a plain local.
            const int t = tag;
            button->addTouchEventListener(
                [this, t](engine::Ref* sender, engine::Widget::TouchEventType type) { touchEvent(sender, type, t); });
        }
        // A missing button is pushed as null too, so that the result's indices keep matching the
        // order of the names.
        found.push_back(button);
    }
    return found;
}

void BasePopLayer::popLayer(engine::Node* panel) {
    if (!panel) return;
    // ScaleTo starts from the current scale, so the panel has to be at 0 for it to grow.
    panel->setScale(0);
    panel->runAction(engine::ScaleTo::create(kAnimationSeconds, 1));
}

void BasePopLayer::removePopLayer(engine::Node* panel) {
    if (!panel) {
        deleteLayer();
        return;
    }
    // Removing the pop-up with clean-up stops this sequence; removed without, the panel may
    // outlive it in the action manager, so the end asks whether the pop-up is still there.
    engine::WeakRef<BasePopLayer> self(this);
    panel->runAction(
        engine::Sequence::create(engine::ScaleTo::create(kAnimationSeconds, 0), engine::CallFunc::create([self] {
                                     if (BasePopLayer* popup = self.get()) popup->deleteLayer();
                                 })));
}

void BasePopLayer::deleteLayer() { removeFromParent(); }

void BasePopLayer::setLayerConentSize(const engine::Size& size) {
    if (layerColor) layerColor->setContentSize(size);
    setContentSize(size);
}

bool BasePopLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }
