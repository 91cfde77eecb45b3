#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "src/common/MKSettings.h"
#include "tests/support/DevServer.h"
#include "tests/support/LogLines.h"
#include "tests/support/ModuleTestScope.h"
#include "tests/support/TestSupport.h"

class BaseArmature;
namespace engine {
class Scene;
}

// The generated content: the application's resources on the search path and its server content
// served by a real moreka-devserver (one per suite, reset for each test), with the dress
// packages recorded from the server's whole dress list. A fresh writable path, fresh data,
// item and stage singletons for every test, and a check that every object the test made is gone.
class StageTestFixture : public ::testing::Test {
protected:
    // Users of the generated content.
    static constexpr int kGirl = 9032394;       // wears 103, 204, 302, 601, 701
    static constexpr int kBoy = 9032401;        // wears 105, 208, 303, 604, 801 and background 1003
    static constexpr int kOtherGirl = 9032402;  // wears 110, 402 (a dress), 506 and background 1004
    static constexpr int kOtherBoy = 9032403;   // wears 106, 210, 305, 603, 705

    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    static std::string generated();
    // Requests the server received on `path` whose target holds `query` ("" any).
    size_t requestsTo(const std::string& path, const std::string& query = "");
    // Whether `avatar` has chosen and put on every dress `uid` wears (by the user's cached shows).
    static bool dressedAs(BaseArmature* avatar, int uid);
    // Waits until the current chat's avatars stand dressed as `uid1` and `uid2` and no download runs.
    bool waitForChat(int uid1, int uid2, double seconds = 30.0);
    // Delays every reply on `path` by `ms`.
    void delayReplies(const std::string& path, int ms, int times = -1);
    // Holds the replies on `path` for user `uid` (a query naming "uid=<uid>") until released.
    void holdRepliesFor(const std::string& path, int uid);
    void releaseRepliesFor(const std::string& path, int uid);

    static std::unique_ptr<testsupport::TempDir> stateDir;
    static std::unique_ptr<testsupport::DevServer> server;
    testsupport::TempDir dir;
    testsupport::LogCapture log;
    engine::Scene* scene = nullptr;

private:
    testsupport::ModuleTestScope _scope;
};

// The user-info and user-shows request paths.
extern const char* const kUserInfoPath;
extern const char* const kUserShowsPath;
