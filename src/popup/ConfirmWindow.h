#pragma once

#include <string>

#include "engine/ui/Widget.h"
#include "src/popup/BasePopLayer.h"

// A two-button window built from a layout with children "confirm" and "cancel". The buttons
// have no effect of their own and the window does not close itself: its owner removes it.
class ConfirmWindow : public BasePopLayer {
public:
    // Autoreleased; null when the layout cannot be loaded.
    static ConfirmWindow* createScene(std::string layout);
    virtual bool init(std::string layout);
    // Tag 1 "confirm", 2 "cancel"; reacts to nothing but the ended touch, and then does nothing.
    void touchEvent(engine::Ref* sender, engine::Widget::TouchEventType event, int tag) override;

    // The layout's root; lives as long as the window.
    engine::Node* getPanel() const { return panel; }

protected:
    ConfirmWindow() = default;

    engine::Node* panel = nullptr;

private:
    using BasePopLayer::init;
};
