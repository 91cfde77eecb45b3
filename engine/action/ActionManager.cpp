/*
 * Keeps one entry per target with its list of actions, and steps them on each update. The entries
 * live in _elements while _byTarget finds them by node, so both must change together. Removal only
 * nulls an action's slot; sweep() later compacts the lists and drops the entries left empty. While
 * _updateDepth is above zero that sweep is put off, because update() walks the lists by index and
 * a step may add or remove actions.
 */
#include "engine/action/ActionManager.h"

#include <algorithm>

#include "engine/action/Action.h"
#include "engine/node/Node.h"

namespace engine {

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() { removeAllActions(); }

ActionManager::Element* ActionManager::find(const Node* target) const {
    auto it = _byTarget.find(target);
    return it == _byTarget.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Element* element = find(target);
    if (!element) {
        _elements.push_back(std::make_unique<Element>());
        element = _elements.back().get();
        // The paused argument only sets the state of a new entry; a target that already has one
        // keeps its current state.
        element->target.reset(target);
        element->paused = paused;
        _byTarget[target] = element;
    }
    // Stored before it starts, so the entry already holds the action when startWithTarget() runs.
    element->actions.emplace_back(action);
    action->startWithTarget(target);
}

// Empties the slot without calling stop() on the action. The slot itself stays, so the indexes
// used by a running update remain valid.
void ActionManager::removeAt(Element* element, size_t index) {
    // Released as this returns, after the entry is marked.
    const RefPtr<Action> action = std::move(element->actions[index]);
}

void ActionManager::removeAllActions() {
    // Collected first because a removal outside an update sweeps, which replaces _elements during
    // the loop.
    std::vector<Element*> elements;
    for (const auto& element : _elements) elements.push_back(element.get());
    for (Element* element : elements) removeAllActionsFromTarget(element->target.get());
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* element = find(target);
    if (!element) return;
    for (size_t i = 0; i < element->actions.size(); ++i) removeAt(element, i);
    if (_updateDepth == 0) sweep();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    // Looked up by the original target, since the current one is forgotten once the action is
    // stopped.
    Element* element = find(action->getOriginalTarget());
    if (!element) return;
    for (size_t i = 0; i < element->actions.size(); ++i) {
        if (element->actions[i] == action) {
            removeAt(element, i);
            break;
        }
    }
    if (_updateDepth == 0) sweep();
}

// Removes only the first action with this tag. Slots are checked for null because removed ones
// stay in the list until the next sweep.
void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* element = find(target);
    if (!element) return;
    for (size_t i = 0; i < element->actions.size(); ++i) {
        if (element->actions[i] && element->actions[i]->getTag() == tag) {
            removeAt(element, i);
            break;
        }
    }
    if (_updateDepth == 0) sweep();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Element* element = find(target);
    if (!element) return nullptr;
    for (const RefPtr<Action>& action : element->actions)
        if (action && action->getTag() == tag) return action.get();
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Element* element = find(target);
    if (!element) return 0;
    // Counts the filled slots rather than the list size, which may include removed entries; paused
    // actions count too.
    return size_t(std::count_if(element->actions.begin(), element->actions.end(),
                                [](const RefPtr<Action>& a) { return static_cast<bool>(a); }));
}

void ActionManager::pauseTarget(Node* target) {
    if (Element* element = find(target)) element->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* element = find(target)) element->paused = false;
}

void ActionManager::update(float dt) {
    ++_updateDepth;
    // Only what existed when the update began is advanced; new targets and actions start with
    // the next update.
    for (size_t e = 0, elementCount = _elements.size(); e < elementCount; ++e) {
        Element* element = _elements[e].get();
        for (size_t i = 0, count = element->actions.size(); i < count; ++i) {
            // Tested before each action, so a step that pauses its own target also holds back the
            // actions after it.
            if (element->paused) break;
            // Kept alive through its own step even if the step removes it or its target.
            const RefPtr<Action> action = element->actions[i];
            if (!action) continue;
            action->step(dt);
            // If the step removed this action the slot no longer matches, and it is neither
            // stopped nor removed a second time.
            if (element->actions[i] == action && action->isDone()) {
                action->stop();
                removeAt(element, i);
            }
        }
    }
    // A nested update leaves the sweep to the outermost one, whose loops still rely on the
    // indexes.
    --_updateDepth;
    if (_updateDepth == 0) sweep();
}

void ActionManager::sweep() {
    std::vector<std::unique_ptr<Element>> kept;
    std::vector<RefPtr<Node>> released;
    for (std::unique_ptr<Element>& element : _elements) {
        auto& actions = element->actions;
        actions.erase(std::remove_if(actions.begin(), actions.end(), [](const RefPtr<Action>& a) { return !a; }),
                      actions.end());
        if (!actions.empty()) {
            kept.push_back(std::move(element));
            continue;
        }
        // Unmapped before the target is released, so a lookup made during that release cannot find
        // the dropped entry.
        _byTarget.erase(element->target.get());
        released.push_back(std::move(element->target));
    }
    _elements.swap(kept);
    kept.clear();  // the emptied elements, their targets taken out
    // Released last: a target's destructor may call back into this manager.
    released.clear();
}

}  // namespace engine
