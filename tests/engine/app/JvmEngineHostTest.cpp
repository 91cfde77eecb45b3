// The Java host's start-up glue without a VM: a host object of the test's own, its application
// made by the factory the test registers, its launch failing when the test says so.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/Application.h"
#include "engine/app/Director.h"
#include "engine/app/JvmEngineHost.h"
#include "engine/node/Scene.h"
#include "tests/support/TestSupport.h"

using namespace engine;

namespace {

// What the applications the factory made saw, shared with the test.
struct Launches {
    int made = 0;
    int alive = 0;
    int launched = 0;
    // The first `failing` launches answer false.
    int failing = 0;
    std::vector<std::string> arguments;
    int background = 0;
};

class TestApp : public Application {
public:
    explicit TestApp(Launches& seen) : _seen(seen) {
        ++_seen.made;
        ++_seen.alive;
    }
    ~TestApp() override { --_seen.alive; }

    bool applicationDidFinishLaunching() override {
        ++_seen.launched;
        _seen.arguments = getLaunchArguments();
        if (_seen.launched <= _seen.failing) return false;
        Director::getInstance()->runWithScene(Scene::create());
        return true;
    }
    void applicationDidEnterBackground() override { ++_seen.background; }

private:
    Launches& _seen;
};

class JvmEngineHostTest : public ::testing::Test {
protected:
    void registerApp() {
        host->setApplicationFactory([this] { return std::make_unique<TestApp>(seen); });
    }
    bool start() { return host->start(0, 0, "", "", {"--uid=42"}); }

    Launches seen;
    std::unique_ptr<JvmEngineHost> host = std::make_unique<JvmEngineHost>();
    testsupport::LogCapture log;
};

}  // namespace

TEST_F(JvmEngineHostTest, AFailedLaunchLeavesTheEngineUnstartedAndCanBeTriedAgain) {
    registerApp();
    seen.failing = 1;
    EXPECT_FALSE(start());
    EXPECT_FALSE(host->started());
    EXPECT_FALSE(host->isEngineThread());
    EXPECT_EQ(seen.alive, 0) << "the failed launch's application is dropped";
    EXPECT_TRUE(log.contains("JvmEngineHost: the application's launch failed; the engine has not started"));
    // Nothing runs on an engine that did not start.
    EXPECT_EQ(host->stepFrames(1), 0);
    EXPECT_TRUE(log.contains("JvmEngineHost: stepFrames before the engine started"));

    EXPECT_TRUE(start());
    EXPECT_TRUE(host->started());
    EXPECT_TRUE(host->isEngineThread());
    EXPECT_EQ(seen.made, 2);
    EXPECT_EQ(seen.alive, 1);
    EXPECT_EQ(seen.arguments, std::vector<std::string>{"--uid=42"});
    EXPECT_EQ(host->stepFrames(3), 3);
    // Started once, a third start is refused and makes no application.
    EXPECT_FALSE(start());
    EXPECT_TRUE(log.contains("JvmEngineHost: the engine has started already"));
    EXPECT_EQ(seen.made, 2);
}

TEST_F(JvmEngineHostTest, WithoutARegisteredApplicationNothingStarts) {
    EXPECT_FALSE(start());
    EXPECT_FALSE(host->started());
    EXPECT_TRUE(log.contains("JvmEngineHost: no application is registered"));
    // Registered later, the start works.
    registerApp();
    EXPECT_TRUE(start());
}

TEST_F(JvmEngineHostTest, TheHostOwnsItsApplicationAndOnlyItsEngineThreadDrivesIt) {
    registerApp();
    ASSERT_TRUE(start());
    EXPECT_NE(Application::getInstance(), nullptr);
    host->pause();
    EXPECT_EQ(seen.background, 1);

    bool otherIsEngineThread = true;
    int otherRan = -1;
    std::thread other([&] {
        otherIsEngineThread = host->isEngineThread();
        otherRan = host->stepFrames(2);
        host->pause();
    });
    other.join();
    EXPECT_FALSE(otherIsEngineThread);
    EXPECT_EQ(otherRan, 0);
    EXPECT_EQ(seen.background, 1);
    EXPECT_EQ(log.count("JvmEngineHost: stepFrames refused: not the engine thread"), 1u);

    // The application ends with its host.
    host.reset();
    EXPECT_EQ(seen.alive, 0);
    EXPECT_EQ(Application::getInstance(), nullptr);
}
