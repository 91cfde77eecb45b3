#include "src/bridge/MKPlatformInterface.h"

#include "engine/app/Director.h"
#include "engine/base/Log.h"
#include "engine/node/Scene.h"
#include "src/data/UserDataList.h"
#include "src/resource/MKHttpBaseAction.h"
#include "src/stage/AnimationLayer.h"
#include "src/stage/ChatScene.h"

void MKPlatformInterface::replaceWith(engine::Scene* scene, const char* what) {
    if (!scene) {
        engine::log("MKPlatformInterface::%s: the scene could not be built; the running scene stays", what);
        return;
    }
    engine::Director::getInstance()->replaceScene(scene);
}

void MKPlatformInterface::enterZoneScene(int uid) {
    // The zone show is built by the zone dress-up, which this build does not hold yet.
    engine::log("MKPlatformInterface::enterZoneScene(%d): no zone show in this build; the running scene stays", uid);
}

void MKPlatformInterface::enterShopScene() {
    engine::log("MKPlatformInterface::enterShopScene: no dress-up zone in this build; the running scene stays");
}

void MKPlatformInterface::enterChatScene(int uid1, int uid2) {
    replaceWith(ChatScene::createScene(uid1, uid2), "enterChatScene");
}

void MKPlatformInterface::exitScene() { replaceWith(engine::Scene::create(), "exitScene"); }

void MKPlatformInterface::downLoadBaseAction() { MKHttpBaseAction::GetInstance()->HttpForBaseAction(); }

void MKPlatformInterface::playChatAnimatiom(const std::string& resPath, int type, int uid1, int uid2) {
    AnimationLayer* stage = AnimationLayer::GetInstance();
    if (type == 1) {
        stage->playFirstArmatureAnimation(resPath);
    } else if (type == 2) {
        stage->playSecondArmatureAnimation(resPath);
    }
    if (uid1 != 0) stage->updateFirstUserSkinByUid(uid1);
    if (uid2 != 0) stage->updateSecondUserSkinByUid(uid2);
}

void MKPlatformInterface::setSceneVisble(bool visible) {
    if (engine::Scene* running = engine::Director::getInstance()->getRunningScene()) running->setVisible(visible);
}

void MKPlatformInterface::initMKEngine(int uid) {
    UserDataList::GetInstance()->setMyUserId(uid);
    setSceneVisble(false);
}

void MKPlatformInterface::startEngineCallback() {}

void MKPlatformInterface::popShopSceneCallback() {}
