#pragma once

#include "engine/base/RefPtr.h"
#include "engine/node/Scene.h"

namespace engine {

// A scene that shows the change from the running scene to a new one over a duration, then
// hands the stage to the new scene. The base class simply swaps at the end; subclasses animate.
// Touches are not dispatched while a transition runs.
class TransitionScene : public Scene {
public:
    static TransitionScene* create(float duration, Scene* scene);

    Scene* getInScene() const { return _inScene.get(); }
    Scene* getOutScene() const { return _outScene.get(); }  // May be null-free: an empty scene stands in.
    float getDuration() const { return _duration; }

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void visit(Renderer& renderer, const AffineTransform& parentTransform) override;
    std::string getDescription() const override;

    // Shows the new scene and asks the director to run it from the next frame.
    void finish();

protected:
    TransitionScene() = default;
    ~TransitionScene() override;
    // It draws two whole scenes (and a fade may cover the screen).
    DrawnBounds getOwnDrawnBounds() const override { return DrawnBounds::anywhere(); }
    bool initWithDuration(float duration, Scene* scene);
    // Starts whatever leads to finish(); the base waits for the duration.
    virtual void startTransition();

    RefPtr<Scene> _inScene;
    RefPtr<Scene> _outScene;
    float _duration = 0;
    bool _inSceneOnTop = true;
    bool _finished = false;
};

}  // namespace engine
