/*
 * Calls the two start-up callbacks only when set, since calling an empty std::function would
 * throw.
 */
#include "src/zone/ZoneExits.h"

#include "engine/base/Log.h"

engine::Scene* ZoneExits::makeIdleScene() const {
    engine::Scene* scene = idleScene ? idleScene() : nullptr;
    if (!scene) engine::log("zone: no idle scene to go back to");
    return scene;
}

void ZoneExits::notifyShopSceneLeft() const {
    if (shopSceneLeft) shopSceneLeft();
}
