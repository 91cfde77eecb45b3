#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/event/EventTouch.h"
#include "src/common/MKSettings.h"
#include "tests/support/DevServer.h"
#include "tests/support/ModuleTestScope.h"
#include "tests/support/TestSupport.h"

namespace engine {
class Node;
class Scene;
}  // namespace engine

// The application's generated resources (layouts, pictures, language table) on the search path
// behind a fresh writable path, and a real moreka-devserver whose catalogue holds dresses of
// known prices and marks; the catalogue and the own user's shows are loaded through the module's
// own requests before every test. A fresh running scene, and a check that every object the test
// made is gone.
class PopupFixture : public ::testing::Test {
protected:
    // Dresses of the fixture (beside the standard ones: 101 owned, 10 coins; 102 5 diamonds;
    // 301 30 coins; 501 2 lollipops; 502 50 diamonds, on sale).
    static constexpr int kDiamonds30 = 201;    // 30 diamonds, charm 4, no time limit, on sale
    static constexpr int kLollipops5 = 202;    // 5 lollipops, charm 6, no time limit
    static constexpr int kCoins30 = 203;       // 30 coins, charm 9, 7 days
    static constexpr int kOwnedLimited = 204;  // owned, 12 coins, 7 days
    static constexpr int kOwnedForever = 205;  // owned, 8 diamonds, no time limit
    static constexpr int kOwned = 101;

    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Loads the own user's shows (a real request); false when no reply came.
    bool loadMyShows();
    // A folder searched before the generated resources, for layouts a test changes.
    const std::string& overrideFolder() const { return overrides.path(); }
    // Writes a copy of the generated layout `layout` (or of the test's own) without the node `without` (by name, at any
    // depth) into the override folder, and forgets the parsed layouts.
    void writeLayoutWithout(const std::string& layout, const std::string& without);
    static std::string generated();

    static void touch(engine::EventTouch::EventCode phase, const engine::Vec2& at);
    // Press and release, `moved` apart.
    static void tap(const engine::Vec2& at, const engine::Vec2& moved = engine::Vec2());
    // Centre of a node in the scene (world) coordinates.
    static engine::Vec2 centreOf(engine::Node* node);

    static std::unique_ptr<testsupport::TempDir> content;
    static std::unique_ptr<testsupport::TempDir> stateDir;
    static std::unique_ptr<testsupport::DevServer> server;
    testsupport::TempDir dir;
    testsupport::TempDir overrides;
    testsupport::LogCapture log;
    engine::Scene* scene = nullptr;

private:
    testsupport::ModuleTestScope _scope;
};
