#pragma once

#include <functional>

#include "engine/base/Types.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class Scene;
class Scheduler;

// What nodes need of the frame loop that runs them. The director (engine/app) is the one host;
// nodes reach it through this interface so that the scene graph never includes the layer above it.
class SceneHost {
public:
    virtual ~SceneHost() = default;

    virtual Scheduler* getScheduler() const = 0;
    virtual ActionManager* getActionManager() const = 0;
    virtual EventDispatcher* getEventDispatcher() const = 0;
    // May be null (before the first scene has started).
    virtual Scene* getRunningScene() const = 0;
    virtual void replaceScene(Scene* scene) = 0;
    // Design-point size of the visible area.
    virtual Size getVisibleSize() const = 0;
    // Runs `work` once after the drawing step of the current or next frame. Engine thread only.
    virtual void runAfterDraw(std::function<void()> work) = 0;
};

// The process's host, created on first use and never destroyed. Defined by the frame loop's
// layer, so a node released at process exit still finds its scheduler.
SceneHost& sceneHost();

}  // namespace engine
