/*
 * Routes touches to listeners and remembers which listeners claimed each touch. injectTouch() is
 * the entry: a BEGAN creates the touch and offers it to the listeners in priority order, and those
 * that accept are recorded in `_claims` under the touch id. Later phases go to these claimers
 * alone, and the end of the touch drops both records. `_listeners` owns the registered listeners,
 * while `_byNode` indexes them by raw pointer, so forget() must keep the two and the claims in
 * step. Callbacks may remove listeners or disable the dispatcher midway, so walks run over
 * retained copies and state is checked again around each call.
 */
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
    // Relies on children with a negative z order coming first: the loop ends at the first child at
    // 0 or above, and the rest are numbered after the node.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) numberInDrawOrder(children[i], order);
    // The right side is evaluated first (C++17), so the size is read before the node is inserted
    // and numbering starts at 0. With children A at z -1 and B at z 2, A gets 0, the node 1 and B
    // 2.
    order[node] = order.size();
    for (; i < children.size(); ++i) numberInDrawOrder(children[i], order);
}

}  // namespace

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() {
    // Drops touches and their claims first, so forgetting the listeners finds no claims left to
    // scan.
    setEnabled(false);
    removeAllEventListeners();
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) return;
    // The flag lives in the listener, so it can be registered with one dispatcher at a time.
    if (listener->_registered) {
        log("EventDispatcher: listener is already registered");
        return;
    }
    listener->_node = node;
    listener->_fixedPriority = 0;
    listener->_registered = true;
    // A fresh number for each registration: it is the key in `_listeners`, by which forget() finds
    // the listener again.
    listener->_order = ++_nextOrder;
    _listeners.emplace(listener->_order, listener);
    _byNode[node].push_back(listener);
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
    // No node: canReceive() then asks for no running node, and the event's current target is null.
    listener->_node = nullptr;
    listener->_fixedPriority = priority;
    listener->_registered = true;
    listener->_order = ++_nextOrder;
    _listeners.emplace(listener->_order, listener);
}

// Undoes a registration in all three places. Does nothing for a listener this dispatcher does not
// hold, so removing twice is harmless.
void EventDispatcher::forget(EventListener* listener) {
    auto it = _listeners.find(listener->_order);
    // Tallies the entries a removal looks at: one for this lookup, plus the length of each list
    // scanned below.
    ++_removalWork;
    // Another dispatcher's listener may carry the same number.
    if (it == _listeners.end() || it->second.get() != listener) return;
    // Released last, after every claim let go of it.
    const RefPtr<EventListener> kept = std::move(it->second);
    _listeners.erase(it);
    // A walk in progress still holds its copy of the listener; this flag is what makes it pass the
    // listener over.
    listener->_registered = false;
    if (listener->_node) {
        auto own = _byNode.find(listener->_node);
        if (own != _byNode.end()) {
            std::vector<EventListener*>& list = own->second;
            _removalWork += list.size();
            list.erase(std::remove(list.begin(), list.end(), listener), list.end());
            // Empty lists go too, so no key is left behind for a node without listeners.
            if (list.empty()) _byNode.erase(own);
        }
    }
    // A claim left with no holders stays until its touch is dropped; followUp() then simply has
    // nobody to call.
    for (auto& claim : _claims) {
        auto& holders = claim.second;
        _removalWork += holders.size();
        holders.erase(std::remove_if(holders.begin(), holders.end(),
                                     [listener](const RefPtr<EventListenerTouchOneByOne>& h) { return h == listener; }),
                      holders.end());
    }
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (listener) forget(listener);
}

// Covers listeners attached to this very node, not those of its children.
void EventDispatcher::removeEventListenersForTarget(Node* node) {
    auto own = _byNode.find(node);
    if (own == _byNode.end()) return;
    // A copy: forgetting edits the list.
    const std::vector<EventListener*> matching = own->second;
    for (EventListener* l : matching) forget(l);
}

void EventDispatcher::removeAllEventListeners() {
    // Gathered first, because forget() erases from `_listeners`.
    std::vector<EventListener*> all;
    for (const auto& entry : _listeners) all.push_back(entry.second.get());
    for (EventListener* l : all) forget(l);
}

void EventDispatcher::setEnabled(bool enabled) {
    _enabled = enabled;
    // Touches in progress end silently: claimers get no CANCELLED call, and later phases of those
    // touches are ignored even after enabling again.
    if (!enabled) dropAllTouches();
}

void EventDispatcher::dropAllTouches() {
    // The ids are copied because dropTouch() erases from `_touches`.
    std::vector<int> ids;
    for (auto& t : _touches) ids.push_back(t.first);
    for (int id : ids) dropTouch(id);
}

void EventDispatcher::dropTouch(int touchId) {
    auto claim = _claims.find(touchId);
    if (claim != _claims.end()) {
        // Released after the entry is gone: a listener's destructor may reach this dispatcher.
        Claim holders;
        holders.swap(claim->second);
        _claims.erase(claim);
    }
    // Looked up only now, after the holders are released: a destructor run by that release could
    // have changed `_touches` and left an earlier iterator stale.
    auto touch = _touches.find(touchId);
    if (touch != _touches.end()) {
        const RefPtr<Touch> kept = std::move(touch->second);
        _touches.erase(touch);
    }
}

// Asked right before each call, since an earlier callback may have removed or disabled the
// listener or taken its node out of the running scene.
bool EventDispatcher::canReceive(const EventListener* listener) const {
    if (!listener->_registered || !listener->_enabled) return false;
    return listener->_node == nullptr || listener->_node->isRunning();
}

std::vector<EventListenerTouchOneByOne*> EventDispatcher::orderedTouchListeners() const {
    std::unordered_map<const Node*, size_t> drawOrder;
    // Without a running scene the map stays empty, and only fixed-priority listeners are left
    // below.
    if (Scene* scene = sceneHost().getRunningScene()) numberInDrawOrder(scene, drawOrder);

    struct Entry {
        EventListenerTouchOneByOne* listener;
        int group;       // 0: fixed below 0, 1: scene graph, 2: fixed above 0
        long long rank;  // within the group, smaller first
    };
    std::vector<Entry> entries;
    for (const auto& entry : _listeners) {
        EventListener* l = entry.second.get();
        auto* touch = dynamic_cast<EventListenerTouchOneByOne*>(l);
        if (!touch) continue;
        if (l->_node) {
            auto found = drawOrder.find(l->_node);
            if (found == drawOrder.end()) continue;  // not in the running scene
            // Negated so that what is drawn last, and so lies on top, comes first; cast before
            // negating because size_t is unsigned. Fixed -1, nodes numbered 0 and 2 and fixed 3
            // come out as -1, node 2, node 0, 3.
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

// Offers a new touch to each listener in turn until one claims and swallows it or stops the event.
// Returning false from onTouchBegan leaves the touch unclaimed by that listener and the walk goes
// on.
void EventDispatcher::began(Touch* touch) {
    const std::vector<EventListenerTouchOneByOne*> found = orderedTouchListeners();
    // Kept alive through the walk even if a callback removes them.
    const Claim ordered(found.begin(), found.end());
    EventTouch event(EventTouch::EventCode::BEGAN);
    for (const RefPtr<EventListenerTouchOneByOne>& listener : ordered) {
        EventListenerTouchOneByOne* l = listener.get();
        // A listener without onTouchBegan cannot claim, so it gets no later phase either.
        if (!canReceive(l) || !l->onTouchBegan) continue;
        event.setCurrentTarget(l->getAssociatedNode());
        bool claimed = l->onTouchBegan(touch, &event);
        // The callback may have removed its own listener or dropped the touch, for example by
        // disabling the dispatcher; a claim recorded then would outlive what it refers to.
        if (claimed && l->isRegistered() && _touches.count(touch->getId())) {
            _claims[touch->getId()].push_back(listener);
            if (l->isSwallowTouches()) break;
        }
        // Checked after the claim is recorded, so a listener that stops the event still keeps the
        // touch.
        if (event.isStopped()) break;
    }
}

// Calls the claimers in the order they claimed, without sorting by scene order again; a touch
// nobody claimed goes nowhere.
void EventDispatcher::followUp(EventTouch::EventCode phase, Touch* touch) {
    auto claim = _claims.find(touch->getId());
    if (claim == _claims.end()) return;
    // A copy: kept alive through the walk even if a callback removes them.
    const Claim holders = claim->second;
    EventTouch event(phase);
    for (const RefPtr<EventListenerTouchOneByOne>& listener : holders) {
        EventListenerTouchOneByOne* l = listener.get();
        // Skipped for this phase only: a claimer that is disabled during a move and enabled again
        // still gets the end.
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
        // Holds this phase back from the remaining claimers; the next phase starts with a fresh
        // event.
        if (event.isStopped()) break;
    }
}

void EventDispatcher::injectTouch(EventTouch::EventCode phase, const Vec2& designPoint, int touchId) {
    if (!_enabled) return;
    auto existing = _touches.find(touchId);
    if (phase == EventTouch::EventCode::BEGAN) {
        // A new touch with the id of one still in progress ends that one first.
        if (existing != _touches.end()) {
            // Holds the old touch through the CANCELLED callbacks, which may drop it from
            // `_touches`.
            const RefPtr<Touch> old = existing->second;
            followUp(EventTouch::EventCode::CANCELLED, old.get());
            dropTouch(touchId);
        }
        const RefPtr<Touch> touch(Touch::create(touchId, designPoint));
        // Stored before began() runs, which records a claim only while the touch is listed here.
        _touches[touchId] = touch;
        began(touch.get());
        return;
    }
    if (existing == _touches.end()) return;  // never began (or was dropped)
    const RefPtr<Touch> touch = existing->second;
    // Moved before the callbacks, so they read the new position.
    touch->moveTo(designPoint);
    followUp(phase, touch.get());
    // BEGAN has returned above, so this is ENDED or CANCELLED. Dropping comes after the callbacks
    // because followUp() needs the claims.
    if (phase != EventTouch::EventCode::MOVED) dropTouch(touchId);
}

}  // namespace engine
