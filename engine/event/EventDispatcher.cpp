#include "engine/event/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/event/Touch.h"
#include "engine/node/Node.h"
#include "engine/node/Scene.h"
#include "engine/node/SceneHost.h"

namespace engine {

namespace {

// Numbers the nodes of a tree in drawing order (children behind, the node, children in front).
void numberInDrawOrder(Node* node, std::unordered_map<const Node*, size_t>& order) {
    const std::vector<Node*>& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) numberInDrawOrder(children[i], order);
    order[node] = order.size();
    for (; i < children.size(); ++i) numberInDrawOrder(children[i], order);
}

template <typename T>
void retainAll(const std::vector<T*>& v) {
    for (T* r : v) r->retain();
}

template <typename T>
void releaseAll(const std::vector<T*>& v) {
    for (T* r : v) r->release();
}

}  // namespace

EventDispatcher::~EventDispatcher() {
    setEnabled(false);
    removeAllEventListeners();
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) return;
    if (listener->_registered) {
        log("EventDispatcher: listener is already registered");
        return;
    }
    listener->_node = node;
    listener->_fixedPriority = 0;
    listener->_registered = true;
    listener->_order = ++_nextOrder;
    listener->retain();
    _listeners.push_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (!listener) return;
    if (priority == 0) {
        log("EventDispatcher: fixed priority 0 is reserved for the scene graph");
        return;
    }
    if (listener->_registered) {
        log("EventDispatcher: listener is already registered");
        return;
    }
    listener->_node = nullptr;
    listener->_fixedPriority = priority;
    listener->_registered = true;
    listener->_order = ++_nextOrder;
    listener->retain();
    _listeners.push_back(listener);
}

void EventDispatcher::forget(EventListener* listener) {
    auto it = std::find(_listeners.begin(), _listeners.end(), listener);
    if (it == _listeners.end()) return;
    _listeners.erase(it);
    listener->_registered = false;
    for (auto& claim : _claims) {
        auto& holders = claim.second;
        for (auto h = holders.begin(); h != holders.end();) {
            if (*h == listener) {
                h = holders.erase(h);
                listener->release();
            } else {
                ++h;
            }
        }
    }
    listener->release();
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (listener) forget(listener);
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    std::vector<EventListener*> matching;
    for (EventListener* l : _listeners)
        if (l->_node == node) matching.push_back(l);
    for (EventListener* l : matching) forget(l);
}

void EventDispatcher::removeAllEventListeners() {
    std::vector<EventListener*> all(_listeners);
    for (EventListener* l : all) forget(l);
}

void EventDispatcher::setEnabled(bool enabled) {
    _enabled = enabled;
    if (!enabled) dropAllTouches();
}

void EventDispatcher::dropAllTouches() {
    std::vector<int> ids;
    for (auto& t : _touches) ids.push_back(t.first);
    for (int id : ids) dropTouch(id);
}

void EventDispatcher::dropTouch(int touchId) {
    auto claim = _claims.find(touchId);
    if (claim != _claims.end()) {
        std::vector<EventListenerTouchOneByOne*> holders;
        holders.swap(claim->second);
        _claims.erase(claim);
        releaseAll(holders);
    }
    auto touch = _touches.find(touchId);
    if (touch != _touches.end()) {
        Touch* t = touch->second;
        _touches.erase(touch);
        t->release();
    }
}

bool EventDispatcher::canReceive(const EventListener* listener) const {
    if (!listener->_registered || !listener->_enabled) return false;
    return listener->_node == nullptr || listener->_node->isRunning();
}

std::vector<EventListenerTouchOneByOne*> EventDispatcher::orderedTouchListeners() const {
    std::unordered_map<const Node*, size_t> drawOrder;
    if (Scene* scene = sceneHost().getRunningScene()) numberInDrawOrder(scene, drawOrder);

    struct Entry {
        EventListenerTouchOneByOne* listener;
        int group;       // 0: fixed below 0, 1: scene graph, 2: fixed above 0
        long long rank;  // within the group, smaller first
    };
    std::vector<Entry> entries;
    for (EventListener* l : _listeners) {
        auto* touch = dynamic_cast<EventListenerTouchOneByOne*>(l);
        if (!touch) continue;
        if (l->_node) {
            auto found = drawOrder.find(l->_node);
            if (found == drawOrder.end()) continue;  // not in the running scene
            entries.push_back({touch, 1, -static_cast<long long>(found->second)});
        } else {
            entries.push_back({touch, l->_fixedPriority < 0 ? 0 : 2, l->_fixedPriority});
        }
    }
    // Stable: listeners of the same node or priority keep their order of registration.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.group != b.group) return a.group < b.group;
        return a.rank < b.rank;
    });
    std::vector<EventListenerTouchOneByOne*> ordered;
    for (const Entry& e : entries) ordered.push_back(e.listener);
    return ordered;
}

void EventDispatcher::began(Touch* touch) {
    std::vector<EventListenerTouchOneByOne*> ordered = orderedTouchListeners();
    // Kept alive through the walk even if a callback removes them.
    retainAll(ordered);
    EventTouch event(EventTouch::EventCode::BEGAN);
    for (EventListenerTouchOneByOne* l : ordered) {
        if (!canReceive(l) || !l->onTouchBegan) continue;
        event.setCurrentTarget(l->getAssociatedNode());
        bool claimed = l->onTouchBegan(touch, &event);
        if (claimed && l->isRegistered() && _touches.count(touch->getId())) {
            l->retain();
            _claims[touch->getId()].push_back(l);
            if (l->isSwallowTouches()) break;
        }
        if (event.isStopped()) break;
    }
    releaseAll(ordered);
}

void EventDispatcher::followUp(EventTouch::EventCode phase, Touch* touch) {
    auto claim = _claims.find(touch->getId());
    if (claim == _claims.end()) return;
    std::vector<EventListenerTouchOneByOne*> holders(claim->second);
    retainAll(holders);
    EventTouch event(phase);
    for (EventListenerTouchOneByOne* l : holders) {
        if (!canReceive(l)) continue;
        event.setCurrentTarget(l->getAssociatedNode());
        switch (phase) {
            case EventTouch::EventCode::MOVED:
                if (l->onTouchMoved) l->onTouchMoved(touch, &event);
                break;
            case EventTouch::EventCode::ENDED:
                if (l->onTouchEnded) l->onTouchEnded(touch, &event);
                break;
            case EventTouch::EventCode::CANCELLED:
                if (l->onTouchCancelled) l->onTouchCancelled(touch, &event);
                break;
            case EventTouch::EventCode::BEGAN: break;
        }
        if (event.isStopped()) break;
    }
    releaseAll(holders);
}

void EventDispatcher::injectTouch(EventTouch::EventCode phase, const Vec2& designPoint, int touchId) {
    if (!_enabled) return;
    auto existing = _touches.find(touchId);
    if (phase == EventTouch::EventCode::BEGAN) {
        // A new touch with the id of one still in progress ends that one first.
        if (existing != _touches.end()) {
            Touch* old = existing->second;
            old->retain();
            followUp(EventTouch::EventCode::CANCELLED, old);
            dropTouch(touchId);
            old->release();
        }
        Touch* touch = Touch::create(touchId, designPoint);
        touch->retain();
        _touches[touchId] = touch;
        touch->retain();
        began(touch);
        touch->release();
        return;
    }
    if (existing == _touches.end()) return;  // never began (or was dropped)
    Touch* touch = existing->second;
    touch->retain();
    touch->moveTo(designPoint);
    followUp(phase, touch);
    if (phase != EventTouch::EventCode::MOVED) dropTouch(touchId);
    touch->release();
}

}  // namespace engine
