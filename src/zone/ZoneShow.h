#pragma once

#include <string>

#include "src/zone/BaseScene.h"

class BaseArmature;
namespace engine {
class Scene;
}

// The read-only view of one user's show: that user's avatar in the saved outfit on the user's
// chosen background. Loads the user info, then the user's shows, dressing the avatar as they
// arrive; replies and downloads that come after the show was released reach nothing. Nothing
// in it reacts to touches. Engine thread only.
class ZoneShow : public BaseScene {
public:
    // A new scene holding ZoneShow::create(uid); null when the show cannot be built.
    static engine::Scene* createScene(int uid);
    // Autoreleased; null when init fails.
    static ZoneShow* create(int uid);

    // The layer's initialisation (false on failure), then the loading chain; true.
    virtual bool init(int uid);
    // Refreshes the user's owned dresses and dresses the avatar with the worn ones.
    void requestNetData();
    // Fetches the background package of dress `pid` and shows its "bg.png" (the local
    // "ui/bg_01.png" when the fetch fails); `n` has no effect.
    void changeBground(std::string pid, int n);

    // May be null (until the user info arrived); a child named "FirstArmature".
    BaseArmature* getArmature() const { return armature; }
    int getUid() const { return uid; }

protected:
    ZoneShow() = default;
    ~ZoneShow() override = default;

private:
    using BaseScene::init;
    void onUserData();
    void dressFromShows();

    // A child of this layer while set.
    BaseArmature* armature = nullptr;
    int uid = 0;
};
