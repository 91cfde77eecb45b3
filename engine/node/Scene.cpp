/*
 * Sizes a new root node to the host's visible area, read once during init, so the host must know
 * that size before a scene is created.
 */
#include "engine/node/Scene.h"

#include "engine/node/SceneHost.h"

namespace engine {

Scene* Scene::create() {
    auto* scene = new Scene();
    return created(scene, scene->init());
}

bool Scene::init() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(sceneHost().getVisibleSize());
    return true;
}

std::string Scene::getDescription() const { return "<Scene | tag = " + std::to_string(_tag) + ">"; }

}  // namespace engine
