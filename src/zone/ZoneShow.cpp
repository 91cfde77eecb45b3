/*
 * Builds the show as a chain of replies: init asks for the user info, its reply creates the avatar
 * and asks for the shows, and that reply dresses the avatar and starts a download for a background
 * show. Each request is sent from the reply before it, so along this chain the avatar exists
 * before anything tries to dress it. The user id kept by init is the key for both requests and for
 * each lookup of the user's data.
 */
#include "src/zone/ZoneShow.h"

#include "engine/base/Log.h"
#include "engine/base/WeakRef.h"
#include "engine/node/Scene.h"
#include "src/avatar/BaseArmature.h"
#include "src/avatar/DressType.h"
#include "src/data/UserData.h"
#include "src/data/UserDataList.h"
#include "src/data/WornOutfit.h"
#include "src/resource/DataBase.h"
#include "src/zone/BackGround.h"

namespace {

const char* const kArmatureName = "FirstArmature";
const char* const kFallbackBackground = "ui/bg_01.png";
constexpr float kAvatarX = 200, kAvatarY = 750;
// The background's answer comes after the avatar was added, so the order is set by z: 2 against 0.
constexpr int kAvatarZ = 2;
constexpr int kBackgroundZ = 0;

}  // namespace

engine::Scene* ZoneShow::createScene(int uid) {
    ZoneShow* layer = create(uid);
    if (!layer) return nullptr;
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(layer);
    return scene;
}

ZoneShow* ZoneShow::create(int uid) {
    auto* show = new ZoneShow();
    return engine::created(show, show->init(uid));
}

bool ZoneShow::init(int userId) {
    if (!BaseScene::init()) return false;
    // Set before the request, because onUserData reads the field and not the argument.
    uid = userId;
    engine::WeakRef<ZoneShow> self(this);
    UserDataList::GetInstance()->updateUserData(uid, [self] {
        if (self) self->onUserData();
    });
    return true;
}

void ZoneShow::onUserData() {
    UserData* data = UserDataList::GetInstance()->getUserData(uid);
    // A user without data still gets an avatar, created with an empty sex; dressFromShows, in
    // contrast, stops there.
    const std::string sex = data ? data->getSex() : std::string();
    // A repeated reply replaces the avatar, so there is never a second child of this name from
    // here.
    if (engine::Node* old = getChildByName(kArmatureName)) removeChild(old);
    armature = BaseArmature::create(sex);
    armature->setPosition(kAvatarX, kAvatarY);
    addChild(armature, kAvatarZ, kArmatureName);
    armature->playStandyAnimation();
    requestNetData();
}

void ZoneShow::requestNetData() {
    engine::WeakRef<ZoneShow> self(this);
    UserDataList::GetInstance()->updateUserShows(uid, [self] {
        if (self) self->dressFromShows();
    });
}

void ZoneShow::dressFromShows() {
    UserData* data = UserDataList::GetInstance()->getUserData(uid);
    if (!data) return;
    for (const MKUserShow& show : WornOutfit::dress(*data, armature))
        if (show.fid == DressType::kBackgroundFid) changeBground(DressType::text(show.pid), 0);
}

void ZoneShow::changeBground(std::string pid, int) {
    // The show is the download host: an answer after it ended is dropped.
    DataBase::GetInstance()->downLoadRes(
        pid,
        [this](std::string folder) {
            // An empty folder means the fetch failed; a folder "a/7" gives "a/7/bg.png".
            const std::string picture = folder.empty() ? kFallbackBackground : folder + "/bg.png";
            BackGround::GetInstance()->createBackground(picture, this, kBackgroundZ);
        },
        this);
}
