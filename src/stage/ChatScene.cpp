/*
 * Builds a chat scene by putting the process-wide stage into a new layer. Each new layer restarts
 * the chat on that same stage, so the newest scene takes it from the one before.
 */
#include "src/stage/ChatScene.h"

#include "engine/node/Scene.h"
#include "src/stage/AnimationLayer.h"
#include "src/stage/SingletonNode.h"

engine::Scene* ChatScene::createScene(int uid1, int uid2) {
    ChatScene* layer = create(uid1, uid2);
    if (!layer) return nullptr;
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(layer);
    return scene;
}

ChatScene* ChatScene::create(int uid1, int uid2) {
    auto* layer = new ChatScene();
    return engine::created(layer, layer->init(uid1, uid2));
}

bool ChatScene::init(int uid1, int uid2) {
    if (!engine::Layer::init()) return false;
    AnimationLayer* stage = AnimationLayer::GetInstance();
    stage->init(uid1, uid2);
    // The stage outlives its scenes, so a scale set on it earlier would carry over.
    stage->setScale(1.0f);
    SingletonNode::moveTo(stage, this, 1, "animationLayer");
    return true;
}
