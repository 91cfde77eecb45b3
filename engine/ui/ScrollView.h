#pragma once

#include <string>

#include "engine/ui/Layout.h"

namespace engine {

// A panel whose children live in an inner container that a drag moves within bounds: the
// container never uncovers space beyond its own edges. Children added to the scroll view go into
// the inner container and are found there by name and tag. A touch that begins on a child widget
// and moves kDragThreshold points along a scrolling axis becomes a drag of the view; the child
// then hears CANCELED and gives no click.
class ScrollView : public Layout {
public:
    enum class Direction { NONE, VERTICAL, HORIZONTAL, BOTH };

    static ScrollView* create();
    bool init() override;

    virtual void setDirection(Direction direction);
    Direction getDirection() const { return _direction; }

    // Never smaller than the view. The distance scrolled from the top is kept.
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    Layout* getInnerContainer() const { return _inner; }  // Lives as long as the view.
    // Position of the inner container's bottom-left corner in the view, clamped to the bounds.
    void setInnerContainerPosition(const Vec2& position);
    const Vec2& getInnerContainerPosition() const;
    // Top of the content at the top of the view (the starting place of a vertical view).
    void jumpToTop();
    void jumpToLeft();

    bool isDragging() const { return _drag.dragging; }

    void setContentSize(const Size& size) override;

    // Children go into the inner container.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    // Look-ups in the inner container (where the children are).
    Node* getChildByName(const std::string& name) const;
    template <typename T>
    T getChildByName(const std::string& name) const {
        return dynamic_cast<T>(getChildByName(name));
    }
    Node* getChildByTag(int tag) const;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;
    void abandonTouch(Widget* sender) override;
    void onExit() override;

    std::string getDescription() const override;

protected:
    ScrollView() = default;
    ~ScrollView() override;

    // Bounds of the inner container's position; a page view narrows them to its pages.
    virtual Vec2 clampPosition(const Vec2& position) const;
    // Hooks around a drag. `moved` says whether it went past the drag threshold; `delta` is the
    // movement along the scrolling axes since the press.
    virtual void onDragStarted() {}
    virtual void onDragReleased(bool moved, const Vec2& delta, bool cancelled);
    Vec2 axisDelta(const Vec2& from, const Vec2& to) const;

    Layout* _inner = nullptr;

private:
    // One touch at a time drives the view, whether it came straight from the dispatcher or
    // through a child. Both routes may report the same phase: moves are computed from the press,
    // so a repeat is harmless, and the end is handled once.
    struct Drag {
        int touchId = -1;
        Vec2 start;
        Vec2 startPosition;
        bool dragging = false;
        bool direct = false;   // the dispatcher delivers this touch to the view itself
        RefPtr<Widget> child;  // while the touch lasts
    };
    void beginDrag(Touch* touch, Widget* child);
    void moveDrag(Touch* touch);
    void endDrag(Touch* touch, bool cancelled);
    void clearDrag();

    Direction _direction = Direction::VERTICAL;
    Drag _drag;
};

}  // namespace engine
