#pragma once

#include <string>

#include "src/common/IDSSingleton.h"

namespace engine {
class Scene;
}

// The host's commands: each one replaces the running scene through the director, without
// transition, or drives a service of the module. Engine thread only (the bridge brings the host's
// commands there).
class MKPlatformInterface : public IDSSingleton<MKPlatformInterface> {
public:
    // The zone show of `uid`.
    void enterZoneScene(int uid);
    // The dress-up zone of the module's own user.
    void enterShopScene();
    // The chat stage with the avatars of `uid1` and `uid2`.
    void enterChatScene(int uid1, int uid2);
    // A new, empty engine scene (never the idle main scene).
    void exitScene();
    // Starts the base-action bootstrap.
    void downLoadBaseAction();
    // Type 1 plays `resPath` on the chat stage's first avatar, 2 on the second, anything else
    // plays nothing; then each non-zero uid re-dresses its avatar.
    void playChatAnimatiom(const std::string& resPath, int type, int uid1, int uid2);
    // The running scene's visibility; nothing when no scene runs.
    void setSceneVisble(bool visible);
    // The module's own user id, then hides the running scene.
    void initMKEngine(int uid);
    // Notification hooks, empty: the end of start-up, and the dress-up zone leaving the stage.
    void startEngineCallback();
    void popShopSceneCallback();

    // Has the director replace the running scene by `scene` from the next frame; a null scene
    // (one that could not be built) changes nothing and writes one line naming `what`. Answers
    // whether the scene was handed to the director.
    static bool replaceWith(engine::Scene* scene, const char* what);

protected:
    friend class IDSSingleton<MKPlatformInterface>;
    MKPlatformInterface() = default;
    ~MKPlatformInterface() = default;
};
