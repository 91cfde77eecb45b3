#pragma once

#include <string>

#include "engine/app/Director.h"
#include "engine/base/Types.h"
#include "engine/node/Scene.h"
#include "tests/support/StageTestFixture.h"

// The stage fixture (generated content, a real moreka-devserver, fresh singletons, a live-object
// count) with the zone's own singletons reset too, and the writable path on the search path as
// start-up puts it, so downloaded pictures are found.
class ZoneTestFixture : public StageTestFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Has the director run `s` and steps one frame.
    static void runScene(engine::Scene* s);
    // The first child of the running scene of type T, or null.
    template <typename T>
    static T* runningLayer();
    // Injects a touch at `from` moved to `to` (design points) and released there, one frame
    // apart.
    static void tap(const engine::Vec2& from, const engine::Vec2& to);
    static void tap(const engine::Vec2& at) { tap(at, at); }
    // The world centre of `node`'s content rectangle.
    static engine::Vec2 centreOf(engine::Node* node);
    // Whether all downloads have ended (waits, bounded).
    static bool downloadsSettle(double seconds = 30.0);
};

template <typename T>
T* ZoneTestFixture::runningLayer() {
    engine::Scene* s = engine::Director::getInstance()->getRunningScene();
    if (!s) return nullptr;
    for (engine::Node* child : s->getChildren())
        if (auto* found = dynamic_cast<T*>(child)) return found;
    return nullptr;
}
