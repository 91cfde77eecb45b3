#pragma once

#include <string>

#include "engine/node/Layer.h"
#include "src/common/IDSSingleton.h"

class BaseArmature;

// The chat stage: one process-wide layer holding the first and the second user's avatars,
// paired as partners for scripts, dressed from the users' saved outfits. Each init starts a new
// chat: the avatars arrive one after the other as their users' data comes in, replacing those
// of the chat before (found by their names). Answers that belong to an earlier chat are
// dropped, so they never dress, pair or replace the avatars of a later one. Made on first use
// and never released. Engine thread only.
class AnimationLayer : public engine::Layer, public IDSSingleton<AnimationLayer> {
public:
    // Starts loading the two avatars of a new chat; true.
    virtual bool init(int uid1, int uid2);
    // Re-dresses that avatar from the user's shows once they arrive; 1.
    virtual int updateFirstUserSkinByUid(int uid);
    virtual int updateSecondUserSkinByUid(int uid);
    // Plays the configuration at `path` once on that avatar; nothing while the current chat has
    // no such avatar yet; 1.
    virtual int playFirstArmatureAnimation(const std::string& path);
    virtual int playSecondArmatureAnimation(const std::string& path);

    // The current chat's avatars; null until they arrive (an earlier chat's avatars may still
    // stand on the stage until then). Valid while this layer holds them.
    BaseArmature* getFirstArmature() const { return firstArmature; }
    BaseArmature* getSecondArmature() const { return secondArmature; }
    // Counts the chats begun; the answers of an earlier one are recognised by it.
    unsigned getChatNumber() const { return chatNumber; }

protected:
    friend class IDSSingleton<AnimationLayer>;
    AnimationLayer();
    ~AnimationLayer() override;

private:
    enum Slot { First, Second };

    using engine::Layer::init;
    void onUserData(Slot slot, unsigned chat, int uid, int partnerUid);
    // The wait for a user's data or shows ended without them: one line while the chat is
    // current; that avatar is not made (nor, for the first, the second) or keeps its dresses.
    void onUserFailed(const char* what, unsigned chat, int uid, int code);
    // Replaces the avatar standing under the slot's name by a new one of `gender`.
    BaseArmature* placeAvatar(Slot slot, const std::string& gender);
    // Takes the child `name` off the stage, clearing every partner link to and from it.
    void removeAvatar(const std::string& name);
    int updateSkinByUid(Slot slot, int uid);
    void dressFromShows(Slot slot, unsigned chat, int uid);
    int playAnimation(BaseArmature* avatar, const std::string& path);

    BaseArmature* firstArmature = nullptr;
    BaseArmature* secondArmature = nullptr;
    unsigned chatNumber = 0;
};
