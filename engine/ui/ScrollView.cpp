/*
 * Scrolls content by moving one inner Layout within the view; calls that add, remove or look up
 * children are passed on to that container. A touch reaches the drag code by two routes, the
 * view's own handlers and interceptTouchEvent on behalf of a descendant widget. Both lead to
 * beginDrag, moveDrag and endDrag, which share _drag and recognise their touch by its id. init
 * must have made _inner before the child, position or inner-size calls are used; setContentSize
 * copes without it.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>

#include "engine/base/RefPtr.h"
#include "engine/event/Touch.h"

namespace engine {

ScrollView* ScrollView::create() {
    auto* view = new ScrollView();
    return created(view, view->init());
}

ScrollView::~ScrollView() { clearDrag(); }

bool ScrollView::init() {
    if (!Layout::init()) return false;
    _inner = Layout::create();
    if (!_inner) return false;
    // Straight in: addChild itself sends children to the inner container.
    if (checkNewChild(_inner)) insertChild(_inner);
    setTouchEnabled(true);
    return true;
}

void ScrollView::setDirection(Direction direction) { _direction = direction; }

const Size& ScrollView::getInnerContainerSize() const { return _inner->getContentSize(); }

const Vec2& ScrollView::getInnerContainerPosition() const { return _inner->getPosition(); }

void ScrollView::setInnerContainerSize(const Size& size) {
    const Size& view = getContentSize();
    const Size old = _inner->getContentSize();
    // Negative once the content's top lies above the view's. In a view 100 high, content 300 high
    // at y -150 has its top at 150, so this is -50. Growing the content to 400 then gives y = 100
    // - 400 + 50 = -250, and the top is at 150 again.
    const float fromTop = view.height - (_inner->getPositionY() + old.height);
    Size grown(std::max(size.width, view.width), std::max(size.height, view.height));
    _inner->setContentSize(grown);
    // The size has to be set first, because clampPosition takes its limits from the container's
    // current size.
    _inner->setPosition(clampPosition(Vec2(_inner->getPositionX(), view.height - grown.height - fromTop)));
}

void ScrollView::setContentSize(const Size& size) {
    const Size old = getContentSize();
    const Size inner = _inner ? _inner->getContentSize() : Size::ZERO;
    Layout::setContentSize(size);
    // A call that comes before init has made the container only resizes the view.
    if (!_inner) return;
    // An inner container that only filled the old view keeps filling the new one.
    Size wanted(inner.width <= old.width ? size.width : inner.width,
                inner.height <= old.height ? size.height : inner.height);
    // Carries the container along with the view's top edge, since setInnerContainerSize measures
    // from the new height. When the view grows from 100 to 160, content 300 high at y -200 goes to
    // -140 and its top stays level with the view's.
    _inner->setPosition(Vec2(_inner->getPositionX(), _inner->getPositionY() + (size.height - old.height)));
    setInnerContainerSize(wanted);
}

Vec2 ScrollView::clampPosition(const Vec2& position) const {
    const Size& view = getContentSize();
    const Size& inner = _inner->getContentSize();
    // Content 300 wide in a view of 100 may move between -200 and 0. Capping the lower limit at 0
    // pins narrower content to 0 and keeps the limit from passing the upper one, which std::clamp
    // requires.
    const float minX = std::min(0.0f, view.width - inner.width);
    const float minY = std::min(0.0f, view.height - inner.height);
    return Vec2(std::clamp(position.x, minX, 0.0f), std::clamp(position.y, minY, 0.0f));
}

void ScrollView::setInnerContainerPosition(const Vec2& position) { _inner->setPosition(clampPosition(position)); }

void ScrollView::jumpToTop() {
    setInnerContainerPosition(Vec2(_inner->getPositionX(), getContentSize().height - _inner->getContentSize().height));
}

void ScrollView::jumpToLeft() { setInnerContainerPosition(Vec2(0, _inner->getPositionY())); }

void ScrollView::addChild(Node* child) { _inner->addChild(child); }
void ScrollView::addChild(Node* child, int localZOrder) { _inner->addChild(child, localZOrder); }
void ScrollView::addChild(Node* child, int localZOrder, int tag) { _inner->addChild(child, localZOrder, tag); }
void ScrollView::addChild(Node* child, int localZOrder, const std::string& name) {
    _inner->addChild(child, localZOrder, name);
}

void ScrollView::removeChild(Node* child, bool cleanup) {
    // The container is itself a direct child of the view, so whatever is not parented by it is
    // left to the base class.
    if (child && child->getParent() == _inner) {
        _inner->removeChild(child, cleanup);
    } else {
        Layout::removeChild(child, cleanup);
    }
}

void ScrollView::removeAllChildren() { _inner->removeAllChildren(); }

Node* ScrollView::getChildByName(const std::string& name) const { return _inner->getChildByName(name); }

Node* ScrollView::getChildByTag(int tag) const { return _inner->getChildByTag(tag); }

Vec2 ScrollView::axisDelta(const Vec2& from, const Vec2& to) const {
    const Vec2 d = to - from;
    switch (_direction) {
        case Direction::HORIZONTAL: return Vec2(d.x, 0);
        case Direction::VERTICAL: return Vec2(0, d.y);
        case Direction::BOTH: return d;
        // Without an axis the delta is zero and never reaches the drag threshold, so the view
        // follows the touch but stays put.
        case Direction::NONE: break;
    }
    return Vec2::ZERO;
}

void ScrollView::clearDrag() { _drag = Drag(); }

void ScrollView::beginDrag(Touch* touch, Widget* child) {
    if (_drag.touchId >= 0) return;  // already driven, possibly by this very touch
    _drag.touchId = touch->getId();
    _drag.start = touch->getLocation();
    _drag.startPosition = _inner->getPosition();
    _drag.dragging = false;
    _drag.child.reset(child);
    // Runs for each press that is accepted, before it is known whether a drag will come of it.
    onDragStarted();
}

void ScrollView::moveDrag(Touch* touch) {
    if (touch->getId() != _drag.touchId) return;
    const Vec2 delta = axisDelta(_drag.start, touch->getLocation());
    // Only movement along the scrolling axes counts. In a vertical view, a press at (50, 100)
    // moved to (90, 115) gives (0, 15) and is still a press; at (90, 125) the length is 25 and the
    // drag begins.
    if (!_drag.dragging && delta.length() >= kDragThreshold) {
        _drag.dragging = true;
        // The press was a drag, not a tap: the child must not click when it is released.
        if (_drag.child) _drag.child->cancelTouch();
    }
    // The flag is read again because cancelTouch runs the child's callback; if that takes the
    // child off the stage, abandonTouch may have cleared the drag meanwhile.
    if (_drag.dragging) setInnerContainerPosition(_drag.startPosition + delta);
}

void ScrollView::endDrag(Touch* touch, bool cancelled) {
    if (touch->getId() != _drag.touchId) return;
    const bool moved = _drag.dragging;
    const Vec2 delta = axisDelta(_drag.start, touch->getLocation());
    const RefPtr<ScrollView> keepAlive(this);
    // Cleared after its values are copied and before the hook runs, so the same end arriving by
    // the other route no longer matches the id.
    clearDrag();
    onDragReleased(moved, delta, cancelled);
}

void ScrollView::onDragReleased(bool, const Vec2&, bool) {}

bool ScrollView::onTouchBegan(Touch* touch, Event* event) {
    if (!Layout::onTouchBegan(touch, event)) return false;
    beginDrag(touch, nullptr);
    // beginDrag changes nothing if this touch already came through a child that lets touches pass.
    // The mark is needed all the same: it makes abandonTouch keep the drag when that child leaves.
    if (_drag.touchId == touch->getId()) _drag.direct = true;
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event) {
    Layout::onTouchMoved(touch, event);
    // Goes by the drag's own id, not the held touch, so scrolling continues after the view's own
    // touch is cancelled below.
    moveDrag(touch);
    // A drag of the view is not a tap on it.
    if (_drag.dragging && isHoldingTouch()) cancelTouch();
}

void ScrollView::onTouchEnded(Touch* touch, Event* event) {
    Layout::onTouchEnded(touch, event);
    endDrag(touch, false);
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event) {
    Layout::onTouchCancelled(touch, event);
    endDrag(touch, true);
}

void ScrollView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    switch (type) {
        case TouchEventType::BEGAN:
            // Only the press must lie on the view. Later phases are matched by touch id, so a drag
            // may run past the view's edges.
            if (isTouchEnabled() && isEnabled() && hitTest(touch->getLocation())) beginDrag(touch, sender);
            break;
        case TouchEventType::MOVED: moveDrag(touch); break;
        case TouchEventType::ENDED: endDrag(touch, false); break;
        case TouchEventType::CANCELED: endDrag(touch, true); break;
    }
}

void ScrollView::abandonTouch(Widget* sender) {
    // Only a drag the leaving child feeds is lost; one fed straight by the dispatcher goes on.
    if (_drag.touchId < 0 || _drag.child.get() != sender) return;
    if (_drag.direct) {
        _drag.child.reset();
        return;
    }
    const bool moved = _drag.dragging;
    const RefPtr<ScrollView> keepAlive(this);
    clearDrag();
    // There is no touch here to measure from, hence the zero delta.
    onDragReleased(moved, Vec2::ZERO, true);
}

void ScrollView::onExit() {
    // Drops the drag, and the reference to its child, without calling onDragReleased.
    clearDrag();
    Layout::onExit();
}

std::string ScrollView::getDescription() const { return "<ScrollView | tag = " + std::to_string(getTag()) + ">"; }

}  // namespace engine
