#pragma once

#include "engine/base/RefPtr.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/event/Touch.h"
#include "engine/node/Node.h"

namespace engine {

class Event;

// A full-screen container that can take touches: with touch enabled it registers a
// single-touch listener (scene-graph priority) whose calls go to the overridable handlers.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchListener != nullptr; }
    // Only single touches are offered; the mode is kept for callers that set it.
    void setTouchMode(Touch::DispatchMode mode) { _touchMode = mode; }
    Touch::DispatchMode getTouchMode() const { return _touchMode; }
    // Swallowing (the default) keeps a claimed touch from the listeners behind this layer.
    void setSwallowsTouches(bool swallows);
    bool isSwallowsTouches() const { return _swallowsTouches; }

    // Answer true to claim the touch (then moved/ended/cancelled follow). The default claims.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

    std::string getDescription() const override;

protected:
    Layer() = default;
    ~Layer() override;

private:
    RefPtr<EventListenerTouchOneByOne> _touchListener;  // while touch is enabled
    Touch::DispatchMode _touchMode = Touch::DispatchMode::ONE_BY_ONE;
    bool _swallowsTouches = true;
};

}  // namespace engine
