#pragma once

#include "engine/base/Ref.h"

namespace engine {

class Node;

// Something a node does over time, run by the ActionManager. The target is not retained by the
// action (the manager retains it while the action runs).
class Action : public Ref {
public:
    static const int INVALID_TAG = -1;

    // Called once when the action begins on `target` (again each time a repeat restarts it).
    virtual void startWithTarget(Node* target);
    // Called when the action is done; the target is forgotten.
    virtual void stop();
    // Advances the action by dt seconds of engine time.
    virtual void step(float dt) = 0;
    // Applies progress t in [0, 1] to the target.
    virtual void update(float t);
    virtual bool isDone() const { return true; }

    Node* getTarget() const { return _target; }  // May be null (not started or stopped).
    Node* getOriginalTarget() const { return _originalTarget; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

protected:
    Action() = default;

    Node* _target = nullptr;
    Node* _originalTarget = nullptr;
    int _tag = INVALID_TAG;
};

}  // namespace engine
