#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/base/RefPtr.h"

namespace engine {

class Action;
class Node;

// Runs every action of every node. A target is retained while it has actions. Actions may be
// added or removed from inside an action's step: removal then only marks the entry, and
// everything is tidied at the end of the update.
class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts `action` on `target` now; it is first advanced by the next update.
    void addAction(Action* action, Node* target, bool paused);
    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;  // May be null.
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    // Advances every running action by dt (which may be any length: a 10 s step finishes a
    // 10 s delay at once).
    void update(float dt);

private:
    struct Element {
        RefPtr<Node> target;
        std::vector<RefPtr<Action>> actions;  // null marks a removed entry
        bool paused = false;
    };

    Element* find(const Node* target) const;
    void removeAt(Element* element, size_t index);
    void sweep();

    std::vector<std::unique_ptr<Element>> _elements;      // in order of first action, so updates are deterministic
    std::unordered_map<const Node*, Element*> _byTarget;  // not owned: the entries of _elements
    int _updateDepth = 0;
};

}  // namespace engine
