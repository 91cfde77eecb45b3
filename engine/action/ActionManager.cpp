#include "engine/action/ActionManager.h"

#include <algorithm>

#include "engine/action/Action.h"
#include "engine/node/Node.h"

namespace engine {

ActionManager::~ActionManager() { removeAllActions(); }

ActionManager::Element* ActionManager::find(const Node* target) const {
    auto it = _byTarget.find(target);
    return it == _byTarget.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Element* element = find(target);
    if (!element) {
        element = new Element();
        element->target = target;
        element->paused = paused;
        target->retain();
        _elements.push_back(element);
        _byTarget[target] = element;
    }
    action->retain();
    element->actions.push_back(action);
    action->startWithTarget(target);
}

void ActionManager::removeAt(Element* element, size_t index) {
    Action* action = element->actions[index];
    if (!action) return;
    element->actions[index] = nullptr;
    action->release();
}

void ActionManager::removeAllActions() {
    for (Element* element : std::vector<Element*>(_elements)) removeAllActionsFromTarget(element->target);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* element = find(target);
    if (!element) return;
    for (size_t i = 0; i < element->actions.size(); ++i) removeAt(element, i);
    if (_updateDepth == 0) sweep();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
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
    for (Action* action : element->actions)
        if (action && action->getTag() == tag) return action;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Element* element = find(target);
    if (!element) return 0;
    return size_t(
        std::count_if(element->actions.begin(), element->actions.end(), [](Action* a) { return a != nullptr; }));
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
        Element* element = _elements[e];
        for (size_t i = 0, count = element->actions.size(); i < count; ++i) {
            if (element->paused) break;
            Action* action = element->actions[i];
            if (!action) continue;
            // Kept alive through its own step even if the step removes it or its target.
            action->retain();
            action->step(dt);
            if (element->actions[i] == action && action->isDone()) {
                action->stop();
                removeAt(element, i);
            }
            action->release();
        }
    }
    --_updateDepth;
    if (_updateDepth == 0) sweep();
}

void ActionManager::sweep() {
    std::vector<Element*> kept;
    std::vector<Node*> released;
    for (Element* element : _elements) {
        auto& actions = element->actions;
        actions.erase(std::remove(actions.begin(), actions.end(), nullptr), actions.end());
        if (!actions.empty()) {
            kept.push_back(element);
            continue;
        }
        _byTarget.erase(element->target);
        released.push_back(element->target);
        delete element;
    }
    _elements.swap(kept);
    // Released last: a target's destructor may call back into this manager.
    for (Node* target : released) target->release();
}

}  // namespace engine
