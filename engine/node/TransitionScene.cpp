/*
 * Acts as the running scene while it keeps an outgoing and an incoming scene alive and draws both.
 * onEnter turns event dispatch off, enters the incoming scene and calls startTransition, which
 * leads to finish() and a request to replace this scene. onExit turns dispatch on again and
 * settles both scenes according to which one the host now runs.
 */
#include "engine/node/TransitionScene.h"

#include "engine/action/CallFunc.h"
#include "engine/action/DelayTime.h"
#include "engine/action/Sequence.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/node/SceneHost.h"

namespace engine {

TransitionScene* TransitionScene::create(float duration, Scene* scene) {
    auto* transition = new TransitionScene();
    return created(transition, transition->initWithDuration(duration, scene));
}

bool TransitionScene::initWithDuration(float duration, Scene* scene) {
    if (!scene) {
        log("TransitionScene: no scene to change to");
        return false;
    }
    Scene::init();
    _duration = duration < 0 ? 0 : duration;
    _inScene.reset(scene);
    Scene* running = sceneHost().getRunningScene();
    // An empty scene stands in when nothing runs or when the running scene is itself the target,
    // so the two roles never share one object and later code needs no null check.
    _outScene.reset(running && running != scene ? running : Scene::create());
    return true;
}

TransitionScene::~TransitionScene() = default;

void TransitionScene::onEnter() {
    Scene::onEnter();
    sceneHost().getEventDispatcher()->setEnabled(false);
    if (_outScene->isRunning()) _outScene->onExitTransitionDidStart();
    if (!_inScene->isRunning()) _inScene->onEnter();
    startTransition();
}

void TransitionScene::startTransition() {
    runAction(Sequence::create(DelayTime::create(_duration), CallFunc::create([this] { finish(); })));
}

void TransitionScene::finish() {
    // A second call, such as a manual finish before the timed one, must not request another
    // replacement.
    if (_finished) return;
    _finished = true;
    _inScene->setVisible(true);
    _outScene->setVisible(false);
    sceneHost().replaceScene(_inScene.get());
}

void TransitionScene::onExit() {
    Scene::onExit();
    sceneHost().getEventDispatcher()->setEnabled(true);
    if (_outScene->isRunning()) _outScene->onExit();
    // The outgoing scene was hidden for the transition; it may be shown again later.
    _outScene->setVisible(true);
    // Tells a completed transition from an interrupted one. It relies on the host having updated
    // its running scene before this scene exits.
    if (sceneHost().getRunningScene() == _inScene.get()) {
        _inScene->onEnterTransitionDidFinish();
    } else if (_inScene->isRunning()) {
        // Replaced by some other scene before finishing: the incoming scene leaves too.
        _inScene->onExitTransitionDidStart();
        _inScene->onExit();
    }
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    _outScene->cleanup();
    // After a completed transition the incoming scene is on stage, and cleaning it up here would
    // stop what it runs.
    if (sceneHost().getRunningScene() != _inScene.get()) _inScene->cleanup();
}

void TransitionScene::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    if (!_visible) return;
    Scene* below = (_inSceneOnTop ? _outScene : _inScene).get();
    Scene* above = (_inSceneOnTop ? _inScene : _outScene).get();
    below->visit(renderer, parentTransform);
    above->visit(renderer, parentTransform);
    // This scene's own content comes last, so a subclass can paint over both scenes.
    Scene::visit(renderer, parentTransform);
}

std::string TransitionScene::getDescription() const { return "<TransitionScene | tag = " + std::to_string(_tag) + ">"; }

}  // namespace engine
