/*
 * Builds the share popup from a layout and answers its buttons. The one-argument createScene adds
 * a screen position to the result of the other one, which runs init on a new window. There the
 * layout is loaded, the picture goes into both photo views and each button gets a tag; touchEvent
 * later acts on that tag alone.
 */
#include "src/popup/ShareWindow.h"

#include "engine/app/Director.h"
#include "engine/base/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutLoader.h"
#include "src/tools/LayoutChild.h"

const char* const ShareWindow::LAYOUT = "csb/PopLayer/ShareLayer.csb";

ShareWindow* ShareWindow::createScene(std::string picture) {
    ShareWindow* window = createScene(LAYOUT, std::move(picture));
    if (!window) return nullptr;
    const engine::Size size = engine::Director::getInstance()->getWinSize();
    // The anchor set by init is the window's middle, so half of each side centres it: 960 by 640
    // gives (480, 320).
    window->setPosition(size.width / 2, size.height / 2);
    return window;
}

ShareWindow* ShareWindow::createScene(std::string layout, std::string picture) {
    auto* window = new ShareWindow();
    return engine::created(window, window->init(std::move(layout), std::move(picture)));
}

bool ShareWindow::init(std::string layout, std::string picture) {
    // The layer's own set-up first: it would put back the full-screen geometry set below.
    if (!BasePopLayer::init()) return false;
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    setContentSize(visible);
    setSwallowsTouches(true);
    panel = engine::LayoutLoader::createNode(layout);
    if (!panel) return false;
    panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    panel->setPosition(visible.width / 2, visible.height / 2);
    addChild(panel);
    popLayer(panel);

    auto* background = LayoutChild::find<engine::ImageView>(panel, "backgorund", layout, "image view");
    // A missing background does not fail init: photos and buttons are then looked up from the
    // panel itself.
    engine::Node* from = background ? static_cast<engine::Node*>(background) : panel;
    for (const char* name : {"photo", "photo_2"}) {
        // A picture that cannot be loaded leaves the layout's.
        if (auto* photo = LayoutChild::find<engine::ImageView>(from, name, layout, "image view"))
            photo->loadTexture(picture);
    }
    // These numbers are the cases of the switch in touchEvent, so the two must change together.
    bindButtons(from, layout, {{"qq", 1}, {"weixin", 2}, {"weibo", 3}, {"cancel", 4}});
    return true;
}

void ShareWindow::touchEvent(engine::Ref*, engine::Widget::TouchEventType event, int tag) {
    if (event != engine::Widget::TouchEventType::ENDED) return;
    switch (tag) {
        case 1: engine::log("qq"); break;
        case 2: engine::log("weixin"); break;
        case 3: engine::log("weibo"); break;
        // Takes the same panel that init handed to popLayer.
        case 4: removePopLayer(panel); break;
        default: break;
    }
}
