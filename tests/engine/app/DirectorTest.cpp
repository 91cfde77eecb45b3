#include <chrono>
#include <string>
#include <thread>

#include "engine/action/MoveBy.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Scheduler.h"
#include "engine/node/RenderTexture.h"
#include "tests/support/CoreFixture.h"

using namespace engine;
using testsupport::stepFrames;
using testsupport::waitUntil;

namespace {

class DirectorTest : public CoreFixture {
protected:
    // A node moving 240 points right in 10 s (one point per frame) with a timer counting frames.
    Node* movingNode() {
        Node* node = Node::create();
        scene->addChild(node);
        node->runAction(MoveBy::create(10.0f, Vec2(240, 0)));
        node->schedule([this](float) { ++timerCalls; }, 0, "frames");
        return node;
    }

    static Director* director() { return Director::getInstance(); }
    int timerCalls = 0;
};

TEST_F(DirectorTest, WaitingDeliversWorkFromOtherThreadsWithoutMovingEngineTime) {
    Node* node = movingNode();
    stepFrames(24);
    ASSERT_FLOAT_EQ(node->getPositionX(), 24);
    const double time = testsupport::engineTime();
    const unsigned long long frames = director()->getTotalFrames();
    const int calls = timerCalls;
    const long live = Ref::liveCount();

    // A reply that takes real time: it arrives through the posted queue, makes an autoreleased
    // object and asks for a picture to be saved.
    bool delivered = false;
    std::string saved;
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        director()->getScheduler()->performFunctionInEngineThread([&] {
            delivered = true;
            Node::create();
            RenderTexture* rt = RenderTexture::create(4, 4);
            rt->saveToFile("wait.png", true, [&](RenderTexture*, const std::string& path) { saved = path; });
        });
    });
    const bool ok = waitUntil([&] { return delivered && !saved.empty(); }, 10.0);
    worker.join();
    ASSERT_TRUE(ok);

    EXPECT_EQ(saved, FileUtils::getInstance()->getWritablePath() + "wait.png");
    EXPECT_TRUE(FileUtils::getInstance()->isFileExist(saved));
    EXPECT_EQ(Ref::liveCount(), live) << "the pool was not drained";
    // Some 100 ms of real waiting moved nothing: no time, no frame, no timer, no action.
    EXPECT_EQ(testsupport::engineTime(), time);
    EXPECT_EQ(director()->getTotalFrames(), frames);
    EXPECT_EQ(timerCalls, calls);
    EXPECT_FLOAT_EQ(node->getPositionX(), 24);

    // The next frame is one frame of 1/24 s, whatever the wait took.
    stepFrames(1);
    EXPECT_FLOAT_EQ(director()->getDeltaTime(), testsupport::kFrame);
    EXPECT_FLOAT_EQ(node->getPositionX(), 25);
    EXPECT_EQ(timerCalls, calls + 1);
}

TEST_F(DirectorTest, AConditionThatNeedsTimeToPassIsNeverMetByWaiting) {
    Node* node = movingNode();
    EXPECT_FALSE(waitUntil([&] { return node->getNumberOfRunningActions() == 0; }, 0.05));
    EXPECT_FLOAT_EQ(node->getPositionX(), 0);
    EXPECT_EQ(timerCalls, 0);
}

TEST_F(DirectorTest, AStoppedFrameLoopDeliversNothingUntilItRestarts) {
    bool delivered = false;
    director()->getScheduler()->performFunctionInEngineThread([&] { delivered = true; });
    director()->stopAnimation();
    EXPECT_FALSE(waitUntil([&] { return delivered; }, 0.05));
    director()->startAnimation();
    EXPECT_TRUE(waitUntil([&] { return delivered; }, 1.0));
}

TEST_F(DirectorTest, TheWallClockIsReplaceableAndApartFromFrameTime) {
    double wall = 1700000000.5;
    director()->setWallClock([&wall] { return wall; });
    stepFrames(48);
    // Two seconds of frames leave the time of day alone, and the time of day moves no frame.
    EXPECT_EQ(director()->getWallClock().now(), 1700000000.5);
    const double time = testsupport::engineTime();
    wall += 3600;
    stepFrames(1);
    EXPECT_EQ(director()->getWallClock().now(), 1700003600.5);
    EXPECT_FLOAT_EQ(director()->getDeltaTime(), testsupport::kFrame);
    EXPECT_DOUBLE_EQ(testsupport::engineTime(), time + testsupport::kFrame);

    // An empty source (and the reset after each test) restores the system's time of day.
    director()->setWallClock({});
    EXPECT_NEAR(director()->getWallClock().now(), WallClock::systemNow(), 5.0);
}

}  // namespace
