#pragma once

#include "engine/base/Ref.h"

namespace engine {

class Node;

// Base of the listeners the EventDispatcher holds (retained while registered).
class EventListener : public Ref {
public:
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }
    // The node whose place in the scene graph gives the priority; null for fixed priority.
    Node* getAssociatedNode() const { return _node; }
    int getFixedPriority() const { return _fixedPriority; }
    bool isRegistered() const { return _registered; }

protected:
    EventListener() = default;

private:
    friend class EventDispatcher;
    bool _enabled = true;
    bool _registered = false;
    Node* _node = nullptr;
    int _fixedPriority = 0;
    unsigned long long _order = 0;
};

}  // namespace engine
