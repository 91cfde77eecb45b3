#pragma once

#include <string>

#include "engine/ui/Widget.h"
#include "src/popup/BasePopLayer.h"

// The window the zone opens with a saved screenshot: the picture twice, three share buttons
// that only log which network was chosen ("qq", "weixin", "weibo") and leave the window open,
// and cancel, which shrinks it away. Blocks the scene behind it while up. Engine thread only.
class ShareWindow : public BasePopLayer {
public:
    // The default layout, the window placed at the middle of the window area.
    static ShareWindow* createScene(std::string picture);
    // Autoreleased; null when the layout cannot be loaded.
    static ShareWindow* createScene(std::string layout, std::string picture);
    virtual bool init(std::string layout, std::string picture);
    // Tags 1 "qq", 2 "weixin", 3 "weibo", 4 "cancel"; ended touches only.
    void touchEvent(engine::Ref* sender, engine::Widget::TouchEventType event, int tag) override;

    engine::Node* getPanel() const { return panel; }  // Lives as long as the window.

    static const char* const LAYOUT;

protected:
    ShareWindow() = default;

private:
    using BasePopLayer::init;

    engine::Node* panel = nullptr;
};
