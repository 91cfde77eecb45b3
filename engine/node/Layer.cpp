/*
 * Makes a node the size of the visible area and passes single touches on to virtual handlers that
 * subclasses override. The listener object doubles as the enabled state: it exists exactly while
 * touch is on. Its callbacks hold a bare pointer to the layer, so it has to be unregistered before
 * the layer is gone.
 */
#include "engine/node/Layer.h"

#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/node/SceneHost.h"

namespace engine {

Layer* Layer::create() {
    auto* layer = new Layer();
    return created(layer, layer->init());
}

bool Layer::init() {
    // With the anchor ignored, the position places the layer's origin corner, while scaling and
    // rotation still work about its middle.
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(sceneHost().getVisibleSize());
    return true;
}

Layer::~Layer() {
    if (_touchListener) sceneHost().getEventDispatcher()->removeEventListener(_touchListener.get());
}

void Layer::setTouchEnabled(bool enabled) {
    // Enabling twice must not register a second listener, as the first would then be lost from
    // _touchListener and could not be removed.
    if (enabled == isTouchEnabled()) return;
    EventDispatcher* dispatcher = sceneHost().getEventDispatcher();
    if (!enabled) {
        dispatcher->removeEventListener(_touchListener.get());
        _touchListener.reset();
        return;
    }
    _touchListener.reset(EventListenerTouchOneByOne::create());
    _touchListener->setSwallowTouches(_swallowsTouches);
    _touchListener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    _touchListener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    _touchListener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    _touchListener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    dispatcher->addEventListenerWithSceneGraphPriority(_touchListener.get(), this);
}

void Layer::setSwallowsTouches(bool swallows) {
    // Kept even without a listener, since setTouchEnabled copies the flag into the next one it
    // makes.
    _swallowsTouches = swallows;
    if (_touchListener) _touchListener->setSwallowTouches(swallows);
}

bool Layer::onTouchBegan(Touch*, Event*) { return true; }

void Layer::onTouchMoved(Touch*, Event*) {}

void Layer::onTouchEnded(Touch*, Event*) {}

void Layer::onTouchCancelled(Touch*, Event*) {}

std::string Layer::getDescription() const { return "<Layer | tag = " + std::to_string(_tag) + ">"; }

}  // namespace engine
