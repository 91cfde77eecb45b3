/*
 * Draws an editing frame with three handles on an owner node and turns drags into changes of that
 * node's position, scale and rotation. A touch that begins on a handle stores that handle's
 * operation, and the moves that follow apply their deltas to the owner according to the stored
 * value. The frame is both the space for hit tests and the measure for scaling and turning. After
 * remove() the frame and listener are null, so touches and setEnabled() have no effect.
 */
#include "src/avatar/EditOverlay.h"

#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/event/Touch.h"
#include "engine/node/DrawNode.h"
#include "engine/node/SceneHost.h"

namespace {

engine::EventDispatcher* dispatcher() { return engine::sceneHost().getEventDispatcher(); }

// A w x h rectangle of the overlay: a filled polygon with its border in the fill colour.
engine::DrawNode* overlayRect(const engine::Size& size, const engine::Color4F& color) {
    engine::DrawNode* rect = engine::DrawNode::create();
    const float w = size.width, h = size.height;
    const engine::Vec2 corners[4] = {engine::Vec2(0, h), engine::Vec2(0, 0), engine::Vec2(w, 0), engine::Vec2(w, h)};
    rect->drawPolygon(corners, 4, color, 1, color);
    // A DrawNode takes no size from what is drawn in it. The anchor point, the handles' bounding
    // boxes and the drag arithmetic in onTouchMoved all depend on this size.
    rect->setContentSize(size);
    return rect;
}

struct Handle {
    const char* name;
    EditOverlay::Operation operation;
};
// The order matters twice: the constructor pairs entry i with places[i], and onTouchBegan takes
// the first hit. On a 40 x 40 frame the centre and scale handles overlap, and the centre wins.
const Handle kHandles[] = {
    {"centerPoint", EditOverlay::Move}, {"scalePoint", EditOverlay::Scale}, {"rotatePoint", EditOverlay::Rotate}};

}  // namespace

EditOverlay::EditOverlay(engine::Node* owner, const engine::Size& frameSize) : owner(owner) {
    frame = overlayRect(frameSize, engine::Color4F(100, 0, 0, 100));
    frame->setAnchorPoint(engine::Vec2(0.5f, 0));
    frame->setPosition(0, 0);
    owner->addChild(frame);
    const float w = frameSize.width, h = frameSize.height;
    const engine::Vec2 places[] = {engine::Vec2(w / 2, h / 2), engine::Vec2(w, h), engine::Vec2(w + 100, h + 100)};
    for (size_t i = 0; i < 3; ++i) {
        engine::DrawNode* square = overlayRect(engine::Size(50, 50), engine::Color4F(1, 1, 1, 1));
        square->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        square->setPosition(places[i]);
        square->setName(kHandles[i].name);
        frame->addChild(square);
    }
    listener = engine::EventListenerTouchOneByOne::create();
    // The callbacks hold a bare `this`, so the overlay must stay alive at the same address while
    // the listener is registered.
    listener->onTouchBegan = [this](engine::Touch* t, engine::Event*) { return onTouchBegan(t); };
    listener->onTouchMoved = [this](engine::Touch* t, engine::Event*) { onTouchMoved(t); };
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, owner);
}

void EditOverlay::remove() {
    if (frame) frame->removeFromParent();
    frame = nullptr;
    if (listener) dispatcher()->removeEventListener(listener);
    listener = nullptr;
}

void EditOverlay::setEnabled(bool on) {
    if (listener) listener->setEnabled(on);
    if (frame) frame->setVisible(on);
}

bool EditOverlay::isEnabled() const { return frame && frame->isVisible(); }

bool EditOverlay::onTouchBegan(engine::Touch* touch) {
    if (!frame) return false;
    // Bounding boxes are in the parent's coordinates, here the frame's, so the touch is converted
    // to match however the owner is scaled or turned.
    const engine::Vec2 p = frame->convertToNodeSpace(touch->getLocation());
    for (const Handle& handle : kHandles) {
        engine::Node* square = frame->getChildByName(handle.name);
        if (square && square->getBoundingBox().containsPoint(p)) {
            operation = handle.operation;
            return true;
        }
    }
    return false;
}

void EditOverlay::onTouchMoved(engine::Touch* touch) {
    if (!frame) return;
    const engine::Vec2 delta = touch->getDelta();
    // Content size leaves out the owner's scale: on a 200-wide frame a drag of 20 adds 0.1 to the
    // X scale, whether that is now 1 or 3.
    const float w = frame->getContentSize().width, h = frame->getContentSize().height;
    if (operation == Move) {
        owner->setPosition(owner->getPosition() + delta);
    } else if (operation == Scale) {
        engine::log("%f %f %f", delta.x, delta.y, w);
        // A frame without width or height gives no scale to follow.
        if (w != 0) owner->setScaleX(owner->getScaleX() + delta.x / w);
        if (h != 0) owner->setScaleY(owner->getScaleY() + delta.y / h);
    } else if (operation == Rotate) {
        // With the same width, a drag of 36 turns the owner by 36 / 360 * 200 = 20 degrees.
        owner->setRotation(owner->getRotation() + (delta.x / 360) * w);
    }
}
