#include "src/popup/ConfirmWindow.h"

#include "engine/app/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutLoader.h"
#include "src/tools/LayoutChild.h"

ConfirmWindow* ConfirmWindow::createScene(std::string layout) {
    auto* window = new ConfirmWindow();
    return engine::created(window, window->init(std::move(layout)));
}

bool ConfirmWindow::init(std::string layout) {
    if (!BasePopLayer::init()) return false;
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    // Without its layout the window would block the scene with nothing to press.
    panel = engine::LayoutLoader::createNode(layout);
    if (!panel) return false;
    panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    panel->setPosition(visible.width / 2, visible.height / 2);
    addChild(panel);
    popLayer(panel);
    const struct {
        const char* name;
        int tag;
    } buttons[] = {{"confirm", 1}, {"cancel", 2}};
    for (const auto& b : buttons) {
        auto* button = LayoutChild::find<engine::Button>(panel, b.name, layout, "button");
        if (!button) continue;
        const int tag = b.tag;
        button->addTouchEventListener(
            [this, tag](engine::Ref* sender, engine::Widget::TouchEventType type) { touchEvent(sender, type, tag); });
    }
    return true;
}

void ConfirmWindow::touchEvent(engine::Ref*, engine::Widget::TouchEventType event, int) {
    if (event != engine::Widget::TouchEventType::ENDED) return;
    // Both buttons only end their touch: the owner decides what they mean and closes the window.
}
