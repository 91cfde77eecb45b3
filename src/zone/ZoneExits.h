#pragma once

#include <functional>

#include "src/common/IDSSingleton.h"

namespace engine {
class Scene;
}

// Where the zone's scenes lead out of the zone: the idle scene that the dress-up zone's back
// button fades to, and the note given each time the dress-up zone leaves the stage. Both belong
// to the layer above the zone (scene flow and host bridge), which this layer cannot include; that
// layer sets them at start-up. Until they are set, back stays in the zone (one log line) and the
// note goes nowhere. Engine thread only.
class ZoneExits : public IDSSingleton<ZoneExits> {
public:
    // A new idle scene; may answer null (back then does nothing).
    std::function<engine::Scene*()> idleScene;
    // Called after the dress-up zone left the stage.
    std::function<void()> shopSceneLeft;

    // The idle scene, or null (logged) when none is set or it could not be built.
    engine::Scene* makeIdleScene() const;
    void notifyShopSceneLeft() const;
};
