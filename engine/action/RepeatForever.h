#pragma once

#include "engine/action/ActionInterval.h"
#include "engine/base/RefPtr.h"

namespace engine {

// Restarts an action every time it ends, for ever (never done; stop it or its node).
class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }

private:
    RepeatForever() = default;
    ~RepeatForever() override;

    RefPtr<ActionInterval> _inner;
};

}  // namespace engine
