/*
 * Turns single touches from the dispatcher into a highlight, touch callbacks and clicks. A phase
 * of a held touch goes to the ancestor widgets first, through propagateTouchEvent, and the widget
 * reacts itself only if it still holds the touch afterwards. An ancestor takes a touch over by
 * calling cancelTouch, which moves the id from _heldTouchId to _givenUpTouchId;
 * forwardGivenUpTouch then passes the remaining phases to the ancestors alone. Both ids are -1
 * when unused.
 */
#include "engine/ui/Widget.h"

#include "engine/base/RefPtr.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/event/Touch.h"
#include "engine/node/SceneHost.h"
#include "engine/ui/Layout.h"

namespace engine {

Widget::Widget() {
    // Pictures and titles are children: fading or tinting a widget means fading all of it.
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
}

Widget::~Widget() {
    // The listener's lambdas hold a plain pointer to this widget, so it has to leave the
    // dispatcher before the widget is gone.
    if (_touchListener) sceneHost().getEventDispatcher()->removeEventListener(_touchListener.get());
}

Widget* Widget::create() {
    auto* widget = new Widget();
    return created(widget, widget->init());
}

bool Widget::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

void Widget::setTouchEnabled(bool enabled) {
    if (_touchEnabled == enabled) return;
    _touchEnabled = enabled;
    // The touch must be ended now: once updateListener drops the listener, its later phases no
    // longer come in that way.
    if (!enabled) cancelTouch();
    updateListener();
}

void Widget::setSwallowTouches(bool swallow) {
    _swallowTouches = swallow;
    // A listener made later picks the flag up in updateListener.
    if (_touchListener) _touchListener->setSwallowTouches(swallow);
}

// The listener exists only while the widget takes touches, so touch-disabled widgets cost the
// dispatcher nothing; scene-graph priority gives front-most widgets the touch first.
void Widget::updateListener() {
    EventDispatcher* dispatcher = sceneHost().getEventDispatcher();
    if (_touchEnabled && !_touchListener) {
        _touchListener.reset(EventListenerTouchOneByOne::create());
        _touchListener->setSwallowTouches(_swallowTouches);
        // The handlers are virtual, so these calls reach the overrides of a subclass such as
        // ScrollView.
        _touchListener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        _touchListener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        _touchListener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        _touchListener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        dispatcher->addEventListenerWithSceneGraphPriority(_touchListener.get(), this);
    } else if (!_touchEnabled && _touchListener) {
        dispatcher->removeEventListener(_touchListener.get());
        _touchListener.reset();
    }
}

void Widget::setEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    // _enabled is already false, so when this drops the highlight, onLookChanged sees the disabled
    // look. The call below covers a widget that was not pressed.
    if (!enabled) cancelTouch();
    onLookChanged();
}

void Widget::setBright(bool bright) {
    if (_bright == bright) return;
    _bright = bright;
    onLookChanged();
}

void Widget::setHighlighted(bool highlighted) {
    if (_highlighted == highlighted) return;
    _highlighted = highlighted;
    onLookChanged();
}

bool Widget::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    return true;
}

bool Widget::isClippingParentContainsPoint(const Vec2& worldPoint) const {
    // Starts at the parent, so a widget's own clipping plays no part. The point is converted anew
    // for each clipping layout, as each has its own coordinate space.
    for (const Node* n = getParent(); n; n = n->getParent()) {
        const auto* layout = dynamic_cast<const Layout*>(n);
        if (layout && layout->isClippingEnabled()) {
            Vec2 p = layout->convertToNodeSpace(worldPoint);
            const Size& s = layout->getContentSize();
            if (!Rect(0, 0, s.width, s.height).containsPoint(p)) return false;
        }
    }
    return true;
}

bool Widget::hitTest(const Vec2& worldPoint) const {
    Vec2 p = convertToNodeSpace(worldPoint);
    const Size& s = getContentSize();
    return Rect(0, 0, s.width, s.height).containsPoint(p) && isClippingParentContainsPoint(worldPoint);
}

void Widget::fitPicture(Node* picture, const Size& size) {
    if (!picture) return;
    const Size& own = picture->getContentSize();
    picture->setAnchorPoint(Vec2(0, 0));
    picture->setPosition(Vec2(0, 0));
    // A picture 50 wide stretched over 200 gets a scale of 4. An axis on which the picture has no
    // extent keeps 1, which avoids a division by zero.
    picture->setScale(own.width > 0 ? size.width / own.width : 1, own.height > 0 ? size.height / own.height : 1);
}

void Widget::notifyTouch(TouchEventType type) {
    if (_touchCallback) _touchCallback(this, type);
}

bool Widget::propagateTouchEvent(TouchEventType type, Touch* touch) {
    const int id = touch->getId();
    for (Node* n = getParent(); n; n = n->getParent()) {
        if (auto* widget = dynamic_cast<Widget*>(n)) {
            // The ancestor may call cancelTouch on this widget from in here, as
            // ScrollView::moveDrag does; that is how _heldTouchId can change during the walk.
            widget->interceptTouchEvent(type, this, touch);
            // Taken over: the views further out must not take it over a second time.
            if (_heldTouchId != id) return false;
        }
    }
    return _heldTouchId == id;
}

void Widget::interceptTouchEvent(TouchEventType, Widget*, Touch*) {}

void Widget::releaseHeldTouch() {
    // The id goes first, so that onLookChanged, reached through setHighlighted, finds no touch
    // held.
    _heldTouchId = -1;
    setHighlighted(false);
}

bool Widget::forwardGivenUpTouch(TouchEventType type, Touch* touch) {
    if (_givenUpTouchId < 0 || touch->getId() != _givenUpTouchId) return false;
    // Forgotten before the ancestors hear the last phase, so a later touch with the same id is not
    // taken for this one.
    if (type == TouchEventType::ENDED || type == TouchEventType::CANCELED) _givenUpTouchId = -1;
    const RefPtr<Widget> keepAlive(this);
    // Unlike propagateTouchEvent, this walk has no early stop: the touch is no longer held here,
    // and the ancestor following it may be at any level.
    for (Node* n = getParent(); n; n = n->getParent()) {
        if (auto* widget = dynamic_cast<Widget*>(n)) widget->interceptTouchEvent(type, this, touch);
    }
    return true;
}

bool Widget::onTouchBegan(Touch* touch, Event*) {
    // One touch at a time: a second finger is refused while the first is held.
    if (_heldTouchId >= 0 || !_touchEnabled || !_enabled || !isRunning() || !isVisibleInTree()) return false;
    const Vec2 location = touch->getLocation();
    if (!hitTest(location)) return false;
    // A callback may remove this widget from the tree; it must outlive the handler.
    const RefPtr<Widget> keepAlive(this);
    _heldTouchId = touch->getId();
    // Ends what is left of an earlier touch. Otherwise a new touch with the same id would be
    // forwarded to the ancestors and the widget itself would not react to it.
    _givenUpTouchId = -1;
    _touchBeganPosition = _touchMovePosition = _touchEndPosition = location;
    setHighlighted(true);
    if (propagateTouchEvent(TouchEventType::BEGAN, touch)) notifyTouch(TouchEventType::BEGAN);
    // Still claimed if an ancestor took the touch over during BEGAN, as the later phases have to
    // come through this widget to be forwarded.
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event*) {
    if (forwardGivenUpTouch(TouchEventType::MOVED, touch)) return;
    if (touch->getId() != _heldTouchId) return;
    const RefPtr<Widget> keepAlive(this);
    _touchMovePosition = touch->getLocation();
    if (propagateTouchEvent(TouchEventType::MOVED, touch)) {
        // The highlight goes out when the finger slides off and comes back when it returns; the
        // touch is held throughout.
        setHighlighted(hitTest(_touchMovePosition));
        notifyTouch(TouchEventType::MOVED);
    }
}

void Widget::onTouchEnded(Touch* touch, Event*) {
    if (forwardGivenUpTouch(TouchEventType::ENDED, touch)) return;
    if (touch->getId() != _heldTouchId) return;
    const RefPtr<Widget> keepAlive(this);
    _touchEndPosition = touch->getLocation();
    if (propagateTouchEvent(TouchEventType::ENDED, touch)) {
        const bool inside = hitTest(_touchEndPosition);
        // Let go before the callbacks run. If one of them disables the widget, cancelTouch then
        // finds nothing held and no CANCELED follows the ENDED.
        releaseHeldTouch();
        if (inside) {
            notifyTouch(TouchEventType::ENDED);
            // Looked up after the ENDED callback, which can therefore still set or remove the
            // click callback.
            if (_clickCallback) _clickCallback(this);
        } else {
            notifyTouch(TouchEventType::CANCELED);
        }
    }
}

void Widget::onTouchCancelled(Touch* touch, Event*) {
    if (forwardGivenUpTouch(TouchEventType::CANCELED, touch)) return;
    if (touch->getId() != _heldTouchId) return;
    const RefPtr<Widget> keepAlive(this);
    _touchEndPosition = touch->getLocation();
    // If an ancestor cancelled the touch during the walk, cancelTouch has already sent CANCELED
    // and it must not go out twice.
    if (propagateTouchEvent(TouchEventType::CANCELED, touch)) {
        releaseHeldTouch();
        notifyTouch(TouchEventType::CANCELED);
    }
}

void Widget::cancelTouch() {
    if (_heldTouchId < 0) return;
    const RefPtr<Widget> keepAlive(this);
    // With touch 3 held, this leaves 3 given up and -1 held before the callback runs. The
    // ancestors are not told, since the caller may be one of them.
    _givenUpTouchId = _heldTouchId;
    releaseHeldTouch();
    notifyTouch(TouchEventType::CANCELED);
}

void Widget::onEnter() { Node::onEnter(); }

void Widget::onExit() {
    // A widget leaving the stage mid-touch would otherwise stay pressed forever, and a view
    // around it that follows the touch through it would wait for an end that never comes.
    const RefPtr<Widget> keepAlive(this);
    if (_heldTouchId >= 0) {
        for (Node* n = getParent(); n; n = n->getParent()) {
            if (auto* widget = dynamic_cast<Widget*>(n)) widget->abandonTouch(this);
        }
        cancelTouch();
    }
    // Covers a touch given up earlier as well as the one cancelled just above. In the second case
    // the ancestors hear abandonTouch twice, so an override must bear a repeat; ScrollView does,
    // because the first call cleared its drag or the drag's child.
    if (_givenUpTouchId >= 0) {
        for (Node* n = getParent(); n; n = n->getParent()) {
            if (auto* widget = dynamic_cast<Widget*>(n)) widget->abandonTouch(this);
        }
        _givenUpTouchId = -1;
    }
    Node::onExit();
}

void Widget::abandonTouch(Widget*) {}

std::string Widget::getDescription() const { return "<Widget | tag = " + std::to_string(getTag()) + ">"; }

}  // namespace engine
