/*
 * Turns each host command into a scene change or a call on one of the module's singletons. The
 * four scene commands build their scene and pass it through replaceWith, so a failed build leaves
 * the running scene in place.
 */
#include "src/bridge/MKPlatformInterface.h"

#include "engine/app/Director.h"
#include "engine/base/Log.h"
#include "engine/node/Scene.h"
#include "src/data/UserDataList.h"
#include "src/resource/MKHttpBaseAction.h"
#include "src/stage/AnimationLayer.h"
#include "src/stage/ChatScene.h"
#include "src/zone/ZoneScene.h"
#include "src/zone/ZoneShow.h"

bool MKPlatformInterface::replaceWith(engine::Scene* scene, const char* what) {
    if (!scene) {
        engine::log("MKPlatformInterface::%s: the scene could not be built; the running scene stays", what);
        return false;
    }
    engine::Director::getInstance()->replaceScene(scene);
    return true;
}

// The names cross here: enterZoneScene opens ZoneShow, while enterShopScene opens ZoneScene.
void MKPlatformInterface::enterZoneScene(int uid) { replaceWith(ZoneShow::createScene(uid), "enterZoneScene"); }

void MKPlatformInterface::enterShopScene() { replaceWith(ZoneScene::createScene(), "enterShopScene"); }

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
    // The uids are handled whatever the type: type 3 with uid1 = 5 and uid2 = 0 plays nothing, yet
    // re-dresses the first avatar.
    if (uid1 != 0) stage->updateFirstUserSkinByUid(uid1);
    if (uid2 != 0) stage->updateSecondUserSkinByUid(uid2);
}

void MKPlatformInterface::setSceneVisble(bool visible) {
    if (engine::Scene* running = engine::Director::getInstance()->getRunningScene()) running->setVisible(visible);
}

void MKPlatformInterface::initMKEngine(int uid) {
    UserDataList::GetInstance()->setMyUserId(uid);
    // Hides only the scene running now; one put in later by replaceWith is not affected.
    setSceneVisble(false);
}

void MKPlatformInterface::startEngineCallback() {}

void MKPlatformInterface::popShopSceneCallback() {}
