#include "src/stage/AnimationLayer.h"

#include "engine/base/Log.h"
#include "engine/base/WeakRef.h"
#include "src/avatar/BaseArmature.h"
#include "src/data/UserData.h"
#include "src/data/UserDataList.h"
#include "src/data/WornOutfit.h"

namespace {

const char* const kStandbyConfig = "AnimatonData/animationconfig/standby.xml";
const char* const kFirstName = "FirstArmature";
const char* const kSecondName = "SecondArmature";

struct SlotLayout {
    const char* name;
    float x, y;
    int localZOrder;
};
constexpr float kAvatarScale = 0.6f;
// Indexed by Slot, so the entries must stay in the order First, Second.
const SlotLayout kLayout[2] = {{kFirstName, 260, 950, 0}, {kSecondName, 495, 950, 1}};

UserDataList* users() { return UserDataList::GetInstance(); }

}  // namespace

AnimationLayer::AnimationLayer() = default;

AnimationLayer::~AnimationLayer() = default;

bool AnimationLayer::init(int uid1, int uid2) {
    // The fields name the new chat's avatars; the old ones stand until theirs replace them.
    const unsigned chat = ++chatNumber;
    // With null pointers, playAnimation and dressFromShows leave alone the old avatars still
    // standing on the stage.
    firstArmature = nullptr;
    secondArmature = nullptr;
    engine::WeakRef<AnimationLayer> self(this);
    users()->updateUserData(
        uid1,
        [self, chat, uid1, uid2] {
            if (self) self->onUserData(First, chat, uid1, uid2);
        },
        [self, chat, uid1](int code) {
            if (self) self->onUserFailed("data", chat, uid1, code);
        });
    return engine::Layer::init();
}

// For First, `partnerUid` is the user to load next; for Second it is passed as 0 and not read.
void AnimationLayer::onUserData(Slot slot, unsigned chat, int uid, int partnerUid) {
    if (chat != chatNumber) return;
    UserData* data = users()->getUserData(uid);
    // Without a record for the user the avatar is still made, from an empty gender.
    BaseArmature* avatar = placeAvatar(slot, data ? data->getSex() : std::string());
    if (slot == First) {
        playFirstArmatureAnimation(kStandbyConfig);
        updateFirstUserSkinByUid(uid);
        engine::WeakRef<AnimationLayer> self(this);
        users()->updateUserData(
            partnerUid,
            [self, chat, partnerUid] {
                if (self) self->onUserData(Second, chat, partnerUid, 0);
            },
            [self, chat, partnerUid](int code) {
                if (self) self->onUserFailed("data", chat, partnerUid, code);
            });
        return;
    }
    // The link is set in both directions, so removeAvatar has to clear both when either avatar is
    // replaced.
    if (firstArmature) {
        firstArmature->setDouquObject(avatar);
        avatar->setDouquObject(firstArmature);
    }
    playSecondArmatureAnimation(kStandbyConfig);
    updateSecondUserSkinByUid(uid);
}

void AnimationLayer::onUserFailed(const char* what, unsigned chat, int uid, int code) {
    if (chat != chatNumber) return;
    engine::log("chat stage: no %s of user %d (%d)", what, uid, code);
}

// The old child goes first, so that one child at a time stands under each slot's name.
BaseArmature* AnimationLayer::placeAvatar(Slot slot, const std::string& gender) {
    const SlotLayout& layout = kLayout[slot];
    removeAvatar(layout.name);
    BaseArmature* avatar = BaseArmature::create(gender);
    avatar->setPosition(layout.x, layout.y);
    avatar->setScale(kAvatarScale);
    addChild(avatar, layout.localZOrder, layout.name);
    (slot == First ? firstArmature : secondArmature) = avatar;
    return avatar;
}

void AnimationLayer::removeAvatar(const std::string& name) {
    auto* old = dynamic_cast<BaseArmature*>(getChildByName(name));
    // Null both when no child has this name and when the child is of another kind.
    if (!old) return;
    // A partner link never outlives its target, even while something else still holds it.
    for (const std::string& other : {std::string(kFirstName), std::string(kSecondName)}) {
        // When a new chat replaces its first avatar, the old second one still stands here and
        // points at the avatar being removed; this clears that link.
        auto* avatar = dynamic_cast<ActionController*>(getChildByName(other));
        if (avatar && avatar->getDouquObject() == old) avatar->setDouquObject(nullptr);
    }
    old->setDouquObject(nullptr);
    // The members are plain pointers and would dangle once the layer lets go of the avatar.
    if (old == firstArmature) firstArmature = nullptr;
    if (old == secondArmature) secondArmature = nullptr;
    // Last, because it may drop the final reference and `old` is used above.
    old->removeFromParent();
}

int AnimationLayer::updateFirstUserSkinByUid(int uid) { return updateSkinByUid(First, uid); }

int AnimationLayer::updateSecondUserSkinByUid(int uid) { return updateSkinByUid(Second, uid); }

// The chat number is captured with the request, so an outfit asked for in one chat does not reach
// the avatars of the next.
int AnimationLayer::updateSkinByUid(Slot slot, int uid) {
    const unsigned chat = chatNumber;
    engine::WeakRef<AnimationLayer> self(this);
    users()->updateUserShows(
        uid,
        [self, slot, chat, uid] {
            if (self) self->dressFromShows(slot, chat, uid);
        },
        [self, chat, uid](int code) {
            if (self) self->onUserFailed("shows", chat, uid, code);
        });
    return 1;
}

void AnimationLayer::dressFromShows(Slot slot, unsigned chat, int uid) {
    BaseArmature* avatar = slot == First ? firstArmature : secondArmature;
    UserData* data = users()->getUserData(uid);
    if (chat != chatNumber || !data) return;
    // Every show of the current chat's reply is logged; only the dressing needs the avatar.
    WornOutfit::dress(*data, avatar);
}

int AnimationLayer::playFirstArmatureAnimation(const std::string& path) { return playAnimation(firstArmature, path); }

int AnimationLayer::playSecondArmatureAnimation(const std::string& path) { return playAnimation(secondArmature, path); }

// A null avatar is a normal state while a user's data is awaited; the answer is 1 then too, so the
// caller cannot tell.
int AnimationLayer::playAnimation(BaseArmature* avatar, const std::string& path) {
    if (!avatar) return 1;
    avatar->setCombinationAnimation(path);
    avatar->playCombinationAnimation(1, nullptr);
    return 1;
}
