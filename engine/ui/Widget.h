#pragma once

#include <functional>

#include "engine/base/RefPtr.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/node/Node.h"

namespace engine {

class Touch;
class Event;

// A node that takes single touches. A widget claims a touch that begins on its content
// rectangle (while visible, enabled and touch-enabled), reports began/moved/ended/cancelled to its
// touch listener and a click when the touch is released on it. A touch released outside reports
// cancelled, not ended. When swallowing is off, widgets behind it get the same touch too.
//
// Every phase of a touch is also offered to the widgets among its ancestors
// (interceptTouchEvent); a scroll or page view uses that to take over a touch that turns into a
// drag, which ends the child's touch as cancelled so its click does not fire.
class Widget : public Node {
public:
    enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };
    // `sender` is the widget; it stays alive for the duration of the call.
    using TouchCallback = std::function<void(Ref* sender, TouchEventType type)>;
    using ClickCallback = std::function<void(Ref* sender)>;

    // Movement (points) after which a press counts as a drag for the views that scroll.
    static constexpr float kDragThreshold = 20.0f;

    static Widget* create();
    bool init() override;

    // Off by default for plain widgets; the loader and the subclasses that react switch it on.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }
    // On by default: widgets behind do not see a touch this widget claimed.
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return _swallowTouches; }

    // Each replaces the previous callback; an empty function removes it.
    void addTouchEventListener(TouchCallback callback) { _touchCallback = std::move(callback); }
    void addClickEventListener(ClickCallback callback) { _clickCallback = std::move(callback); }

    // A disabled widget ignores touches and shows its disabled look.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }
    // A widget that is not bright shows its disabled look (it still takes touches if enabled).
    virtual void setBright(bool bright);
    bool isBright() const { return _bright; }
    // Pressed: a touch is held on the widget.
    bool isHighlighted() const { return _highlighted; }

    // World (scene) positions of the current or last touch.
    const Vec2& getTouchBeganPosition() const { return _touchBeganPosition; }
    const Vec2& getTouchMovePosition() const { return _touchMovePosition; }
    const Vec2& getTouchEndPosition() const { return _touchEndPosition; }

    // Whether a world point lies on the content rectangle and inside every clipping ancestor.
    virtual bool hitTest(const Vec2& worldPoint) const;
    bool isClippingParentContainsPoint(const Vec2& worldPoint) const;
    // Visible itself and through all its ancestors.
    bool isVisibleInTree() const;

    // Touch handlers, called by the widget's dispatcher listener.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

    // Hears every phase of a touch held by a descendant widget (`sender`). Default: nothing.
    virtual void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch);
    // Ends the touch this widget holds as cancelled (listeners hear CANCELED, no click); later
    // phases of that touch are ignored. Nothing happens when no touch is held.
    void cancelTouch();
    // A descendant widget that was following a touch for this one leaves the stage: whatever
    // this widget does with that touch ends here. Default: nothing.
    virtual void abandonTouch(Widget* sender);
    bool isHoldingTouch() const { return _heldTouchId >= 0; }

    void onEnter() override;
    void onExit() override;
    std::string getDescription() const override;

protected:
    Widget();
    ~Widget() override;

    // Called whenever enabled, bright or highlighted change: subclasses switch their pictures.
    virtual void onLookChanged() {}
    bool showsDisabledLook() const { return !_enabled || !_bright; }
    void setHighlighted(bool highlighted);
    // Offers a phase to the ancestors; answers whether this widget still holds the touch after.
    bool propagateTouchEvent(TouchEventType type, Touch* touch);
    void notifyTouch(TouchEventType type);
    // Stretches a picture child (anchor (0, 0) at the origin) over `size`.
    static void fitPicture(Node* picture, const Size& size);

private:
    void updateListener();
    void releaseHeldTouch();
    // Hands a phase of a touch this widget gave up to its ancestors only.
    bool forwardGivenUpTouch(TouchEventType type, Touch* touch);

    bool _touchEnabled = false;
    bool _swallowTouches = true;
    bool _enabled = true;
    bool _bright = true;
    bool _highlighted = false;
    int _heldTouchId = -1;
    // A touch given up mid-way (taken over by a scroll view, or the widget was disabled): its
    // remaining phases still reach the ancestors, which may be the ones handling it now.
    int _givenUpTouchId = -1;
    Vec2 _touchBeganPosition, _touchMovePosition, _touchEndPosition;
    TouchCallback _touchCallback;
    ClickCallback _clickCallback;
    RefPtr<EventListenerTouchOneByOne> _touchListener;
};

}  // namespace engine
