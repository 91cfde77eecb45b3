/*
 * Drives each frame and owns the running and pending scenes. replaceScene only stores a request;
 * mainLoop carries it out, then advances the scheduler, draws, runs the after-draw work and
 * empties the autorelease pool. Time comes from the injected clock if there is one, otherwise from
 * the steady clock.
 */
#include "engine/app/Director.h"

#include <algorithm>
#include <chrono>

#include "engine/action/ActionManager.h"
#include "engine/app/GLView.h"
#include "engine/base/Ref.h"
#include "engine/base/Scheduler.h"
#include "engine/event/EventDispatcher.h"
#include "engine/node/Scene.h"
#include "engine/node/TransitionScene.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool isTransition(const Scene* scene) { return dynamic_cast<const TransitionScene*>(scene) != nullptr; }

}  // namespace

Director* Director::getInstance() {
    // Never destroyed: nodes released at process exit still find their scheduler.
    static Director* director = new Director();
    return director;
}

SceneHost& sceneHost() { return *Director::getInstance(); }

Scheduler& engineScheduler() { return *Director::getInstance()->getScheduler(); }

Director::Director()
    : _scheduler(new Scheduler()),
      _actionManager(new ActionManager()),
      _eventDispatcher(new EventDispatcher()),
      _renderBackend(new RenderBackend(rendererKindFromEnvironment())) {
    // Actions advance as a scheduler ticker, so the update in mainLoop moves them before the frame
    // is drawn.
    ActionManager* actions = _actionManager.get();
    _scheduler->addTicker(actions, [actions](float dt) { actions->update(dt); });
}

Director::~Director() = default;

void Director::setOpenGLView(GLView* view) { _view.reset(view); }

void Director::runWithScene(Scene* scene) { replaceScene(scene); }

void Director::replaceScene(Scene* scene) {
    // Null or the running scene leaves any pending request as it was; another scene replaces it.
    if (!scene || scene == _runningScene.get()) return;
    _nextScene.reset(scene);
}

void Director::switchToNextScene() {
    // Released when this returns, after it has left the stage.
    RefPtr<Scene> old = std::move(_runningScene);
    // Taken before any scene hook runs, so a replaceScene called from onExit or onEnter is kept
    // for a later frame.
    _runningScene = std::move(_nextScene);
    Scene* next = _runningScene.get();
    // A transition takes the old scene over and ends it itself; otherwise the old scene leaves
    // the stage here.
    if (old && !isTransition(next)) {
        if (old->isRunning()) {
            // A replaced transition skips this hook and gets only onExit and cleanup.
            if (!isTransition(old.get())) old->onExitTransitionDidStart();
            old->onExit();
        }
        old->cleanup();
    }
    // The incoming scene of a finished transition is already on stage: it does not enter twice.
    if (!next->isRunning()) {
        next->onEnter();
        next->onEnterTransitionDidFinish();
    }
}

void Director::mainLoop() {
    if (!_animating) return;
    double now = _clock ? _clock() : steadySeconds();
    // A negative _lastTime marks a fresh start and gives 0. From 10.0 to 10.25 the step is 0.25; a
    // clock that went back to 9.5 gives 0.
    _deltaTime = _lastTime < 0 ? 0.0f : float(std::max(0.0, now - _lastTime));
    _lastTime = now;

    // Runs before the switch, so a scene requested by a posted function enters in this frame; one
    // requested during the update waits for the next.
    _scheduler->runFunctionsPosted();
    if (_nextScene) switchToNextScene();
    _scheduler->update(_deltaTime);
    drawScene();
    runAfterDrawWork();
    AutoreleasePool::getInstance()->clear();
    ++_totalFrames;
}

// Leaves _lastTime alone, so the next mainLoop still counts the time that passed; no scene switch,
// update or drawing happens here.
void Director::runPendingWork() {
    if (!_animating) return;
    _scheduler->runFunctionsPosted();
    runAfterDrawWork();
    AutoreleasePool::getInstance()->clear();
}

void Director::runAfterDrawWork() {
    std::vector<std::function<void()>> work;
    // Swapped out first, so work queued by a callback waits for the next run and does not disturb
    // this loop.
    work.swap(_afterDraw);
    for (auto& w : work) w();
}

void Director::drawScene() {
    // Skipping the drawing does not stop mainLoop from updating and running the after-draw work.
    if (!_drawingEnabled || !_view || !_runningScene) return;
    Image& frame = _view->getFrame();
    if (frame.empty()) return;
    std::unique_ptr<Renderer> renderer = _renderBackend->forFrame(frame, _view->getScaleX(), _view->getScaleY(),
                                                                  _view->getDesignResolutionSize().height);
    renderer->clear(_clearColor);
    Renderer::pushCurrent(renderer.get());
    _runningScene->visit(*renderer, AffineTransform::IDENTITY);
    Renderer::popCurrent();
}

void Director::runAfterDraw(std::function<void()> work) {
    if (work) _afterDraw.push_back(std::move(work));
}

Size Director::getVisibleSize() const { return _view ? _view->getVisibleSize() : Size::ZERO; }

Vec2 Director::getVisibleOrigin() const { return _view ? _view->getVisibleOrigin() : Vec2::ZERO; }

Size Director::getWinSize() const { return _view ? _view->getDesignResolutionSize() : Size::ZERO; }

Size Director::getWinSizeInPixels() const { return _view ? _view->getFrameSize() : Size::ZERO; }

void Director::startAnimation() {
    _animating = true;
    // Forgets the last frame, so time spent stopped does not arrive as one large step.
    _lastTime = -1;
}

void Director::setClock(Clock clock) {
    _clock = std::move(clock);
    _lastTime = -1;
}

void Director::end() {
    // Dropped first, so a pending scene never enters.
    _nextScene.reset();
    if (_runningScene) {
        RefPtr<Scene> old = std::move(_runningScene);
        if (old->isRunning()) {
            old->onExitTransitionDidStart();
            old->onExit();
        }
        old->cleanup();
    }
    // Queued work is discarded without being run.
    _afterDraw.clear();
    _eventDispatcher->dropAllTouches();
    _eventDispatcher->setEnabled(true);
    _actionManager->removeAllActions();
    // Comes last to release what the exit hooks autoreleased as well.
    AutoreleasePool::getInstance()->clear();
}

}  // namespace engine
