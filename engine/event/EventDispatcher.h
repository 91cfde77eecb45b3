#pragma once

#include <cstddef>
#include <map>
#include <unordered_map>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/base/Types.h"
#include "engine/event/EventTouch.h"

namespace engine {

class EventListener;
class EventListenerTouchOneByOne;
class Node;
class Touch;

// Delivers touches to single-touch listeners. Order for a new touch: fixed priorities below 0
// (lowest first), then scene-graph listeners front-most first (the reverse of drawing order),
// then fixed priorities above 0. Scene-graph listeners only hear touches while their node is in
// the running scene and on stage. Listeners may be added or removed from inside a callback.
class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // The listener is retained until removed. A listener can be registered once.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // priority must not be 0 (0 is the scene graph's place).
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    // Each removal costs what it removes (and the touches in progress), not what is held.
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node);
    void removeAllEventListeners();
    size_t getListenerCount() const { return _listeners.size(); }
    // Listener entries the removals have looked at so far (tests check that freeing nodes is
    // linear in what they had).
    size_t getRemovalWork() const { return _removalWork; }

    // Switched off, no touches are delivered (touches in progress are dropped).
    void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }

    // Forgets every touch in progress without calling anyone (the director's end()).
    void dropAllTouches();

    // Feeds one touch phase at a point in design coordinates (tests, scripts, the window).
    void injectTouch(EventTouch::EventCode phase, const Vec2& designPoint, int touchId = 0);

private:
    std::vector<EventListenerTouchOneByOne*> orderedTouchListeners() const;
    bool canReceive(const EventListener* listener) const;
    void began(Touch* touch);
    void followUp(EventTouch::EventCode phase, Touch* touch);
    void dropTouch(int touchId);
    void forget(EventListener* listener);

    using Claim = std::vector<RefPtr<EventListenerTouchOneByOne>>;

    // Keyed by order of registration, so walking it gives that order.
    std::map<unsigned long long, RefPtr<EventListener>> _listeners;
    // The scene-graph listeners of each node, in order of registration.
    std::unordered_map<const Node*, std::vector<EventListener*>> _byNode;
    std::map<int, RefPtr<Touch>> _touches;  // touches in progress
    std::map<int, Claim> _claims;           // the listeners that claimed each touch
    bool _enabled = true;
    unsigned long long _nextOrder = 0;
    size_t _removalWork = 0;
};

}  // namespace engine
