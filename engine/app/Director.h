#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/base/Types.h"
#include "engine/base/WallClock.h"
#include "engine/node/SceneHost.h"
#include "engine/render/RenderBackend.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class GLView;
class Scene;
class Scheduler;

// Runs the frame loop on the engine thread and owns the scheduler, the action manager and the
// event dispatcher. One per process (never destroyed).
class Director : public SceneHost {
public:
    // Seconds on any monotonic scale; the director takes each frame's dt from its differences.
    using Clock = std::function<double()>;

    static Director* getInstance();

    Scheduler* getScheduler() const override { return _scheduler.get(); }
    ActionManager* getActionManager() const override { return _actionManager.get(); }
    EventDispatcher* getEventDispatcher() const override { return _eventDispatcher.get(); }

    // The view is retained; may be null (then nothing is drawn and sizes are zero).
    void setOpenGLView(GLView* view);
    GLView* getOpenGLView() const { return _view.get(); }

    // Both take effect at the start of the next frame. The old scene then gets exit and
    // clean-up and is released. A scene asked for twice in a frame: the last one wins.
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene) override;
    // May be null (before the first scene has started).
    Scene* getRunningScene() const override { return _runningScene.get(); }
    bool hasPendingScene() const { return _nextScene != nullptr; }

    // One frame: posted functions, scene switch, scheduler (timers, then actions), drawing,
    // after-draw work (render-texture saves), autorelease drain. Does nothing while stopped.
    void mainLoop();
    // What a frame does that needs no time to pass: posted functions, after-draw work still
    // waiting (render-texture saves), the autorelease drain. No scene switch, scheduler step or
    // drawing; dt and the frame count stay. Tests wait for replies with it. Does nothing while
    // stopped.
    void runPendingWork();

    // Design-point sizes (exact fit: the whole design area is visible).
    Size getVisibleSize() const override;
    Vec2 getVisibleOrigin() const;
    Size getWinSize() const;
    Size getWinSizeInPixels() const;

    void setDisplayStats(bool show) { _displayStats = show; }
    bool isDisplayStats() const { return _displayStats; }
    void setAnimationInterval(double seconds) { _animationInterval = seconds; }
    double getAnimationInterval() const { return _animationInterval; }

    // Stops and restarts the frame loop (host in the background and back). Restarting does not
    // count the paused time as frame time.
    void stopAnimation() { _animating = false; }
    void startAnimation();
    bool isAnimating() const { return _animating; }

    // Replaces the frame clock; an empty clock restores the real monotonic clock.
    void setClock(Clock clock);
    float getDeltaTime() const { return _deltaTime; }
    // The time of day, apart from the frame clock; an empty source restores the system's.
    void setWallClock(WallClock::Source source) { _wallClock = WallClock(std::move(source)); }
    const WallClock& getWallClock() const { return _wallClock; }
    unsigned long long getTotalFrames() const { return _totalFrames; }

    // Drawing can be switched off (tests that only need the tree run thousands of frames).
    void setDrawingEnabled(bool enabled) { _drawingEnabled = enabled; }
    bool isDrawingEnabled() const { return _drawingEnabled; }
    void setClearColor(const Color4B& color) { _clearColor = color; }
    // Which renderer draws the frames (MOREKA_RENDERER at start, cairo by default) and the GL
    // context it needs.
    RenderBackend& getRenderBackend() { return *_renderBackend; }

    // Runs `work` once, after the drawing step of the current frame (or of the next frame when
    // called after that step). Engine thread only.
    void runAfterDraw(std::function<void()> work) override;
    // Whether after-draw work (a render-texture save) is waiting for the end of a frame.
    bool hasAfterDrawWork() const { return !_afterDraw.empty(); }

    // Ends the running and pending scenes now (exit, clean-up, release), stops every action and
    // drains the autorelease pool: the state of a fresh start, with the view and clock kept.
    void end();

private:
    Director();
    ~Director() override;
    void switchToNextScene();
    void drawScene();
    void runAfterDrawWork();

    std::unique_ptr<Scheduler> _scheduler;
    std::unique_ptr<ActionManager> _actionManager;
    std::unique_ptr<EventDispatcher> _eventDispatcher;
    RefPtr<GLView> _view;
    RefPtr<Scene> _runningScene;
    RefPtr<Scene> _nextScene;
    bool _displayStats = false;
    double _animationInterval = 1.0 / 60.0;
    bool _animating = true;
    bool _drawingEnabled = true;
    Color4B _clearColor = Color4B::BLACK;
    std::unique_ptr<RenderBackend> _renderBackend;
    Clock _clock;
    WallClock _wallClock;
    double _lastTime = -1;
    float _deltaTime = 0;
    unsigned long long _totalFrames = 0;
    std::vector<std::function<void()>> _afterDraw;
};

}  // namespace engine
