#include "src/popup/ConfirmWindow.h"

#include "engine/app/Director.h"
#include "engine/ui/LayoutLoader.h"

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
    bindButtons(panel, layout, {{"confirm", 1}, {"cancel", 2}});
    return true;
}

void ConfirmWindow::touchEvent(engine::Ref*, engine::Widget::TouchEventType event, int) {
    if (event != engine::Widget::TouchEventType::ENDED) return;
    // Both buttons only end their touch: the owner decides what they mean and closes the window.
}
