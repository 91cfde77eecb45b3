/*
 * Checks when scheduled callbacks run by stepping frames by hand and counting or logging the
 * calls. Node timers, per-frame updates keyed by target and functions posted from other threads
 * all meet in the Director's scheduler, which stepFrames drives. A frame lasts 1/24 second, so 12
 * frames make the half second and 24 the full second that the expected counts rest on. The
 * callbacks write into locals of the test by reference, so they must not run after it ends.
 */
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Scheduler.h"
#include "tests/support/CoreFixture.h"

using namespace engine;
using testsupport::stepFrames;

namespace {

class SchedulerTest : public CoreFixture {
protected:
    Scheduler* scheduler() { return Director::getInstance()->getScheduler(); }
};

TEST_F(SchedulerTest, TimersFireByIntervalRepeatAndDelay) {
    struct Case {
        std::string name;
        float interval;
        unsigned int repeat;
        float delay;
        int frames;
        int fired;
    };
    const unsigned int forever = Scheduler::REPEAT_FOREVER;
    // At 1/24 second a frame, a quarter second is 6 frames: calls come at frames 6, 12, 18 and 24,
    // so 3 after 23 frames and 4 after 24. The repeat value counts the calls after the first, so 2
    // gives three calls and 0 gives one. A delay of 0.5 with an interval of 0.5 calls at frames
    // 12, 24 and 36.
    const std::vector<Case> cases = {
        {"every frame", 0, forever, 0, 10, 10},
        {"quarter second, just before the fourth", 0.25f, forever, 0, 23, 3},
        {"quarter second over one second", 0.25f, forever, 0, 24, 4},
        {"repeat 2 means three calls", 0.25f, 2, 0, 48, 3},
        {"once after a delay, not yet", 0, 0, 0.5f, 11, 0},
        {"once after a delay", 0, 0, 0.5f, 48, 1},
        {"delay then every half second, just before the third", 0.5f, forever, 0.5f, 35, 2},
        {"delay then every half second", 0.5f, forever, 0.5f, 36, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = Node::create();
        scene->addChild(node);
        int fired = 0;
        node->schedule([&](float) { ++fired; }, c.interval, c.repeat, c.delay, "t");
        stepFrames(c.frames);
        EXPECT_EQ(fired, c.fired);
        // The callback refers to this round's counter, so the node leaves the scene before that
        // counter goes out of scope.
        node->removeFromParent();
    }
}

TEST_F(SchedulerTest, ABigStepFiresAnIntervalTimerForEveryIntervalPassed) {
    Node* node = Node::create();
    scene->addChild(node);
    std::vector<float> passed;
    node->schedule([&](float dt) { passed.push_back(dt); }, 0.1f, "t");
    // One step of 0.35 holds three whole intervals of 0.1. The callback gets the interval as its
    // dt each time, not the 0.35, and the remaining 0.05 is too short for a fourth call.
    scheduler()->update(0.35f);
    EXPECT_EQ(passed.size(), 3u);
    for (float dt : passed) EXPECT_FLOAT_EQ(dt, 0.1f);
}

TEST_F(SchedulerTest, RescheduleUnscheduleAndSelfRemoval) {
    Node* node = Node::create();
    scene->addChild(node);
    int fired = 0;
    node->schedule([&](float) { ++fired; }, 1.0f, "k");
    // Scheduling the same key again changes only the interval.
    node->schedule([&](float) { fired += 100; }, 0, "k");
    // Three frames are only 0.125 seconds, so the old interval of 1 would give 0 calls. Exactly 3
    // shows that the new interval is used with the first callback; the second one would have made
    // it 300.
    stepFrames(3);
    EXPECT_EQ(fired, 3);
    EXPECT_TRUE(node->isScheduled("k"));
    node->unschedule("k");
    EXPECT_FALSE(node->isScheduled("k"));
    stepFrames(2);
    EXPECT_EQ(fired, 3);

    int once = 0;
    node->schedule(
        [&](float) {
            ++once;
            // The timer removes its own key while it is being called. If it stayed, the second
            // frame would count both timers and give 3.
            node->unschedule("self");
            node->schedule([&](float) { ++once; }, "added-inside");
        },
        "self");
    stepFrames(1);
    EXPECT_EQ(once, 1);
    stepFrames(1);
    EXPECT_EQ(once, 2);  // the schedule added inside a callback starts with the next update
}

TEST_F(SchedulerTest, UpdatesRunByPriorityBeforeTimers) {
    std::vector<std::string> order;
    // The scheduler tells targets apart by address, so plain ints will do as targets and their
    // values are not read.
    int a = 0, b = 0, c = 0;
    scheduler()->scheduleUpdate(&a, 5, [&](float) { order.push_back("update 5"); });
    scheduler()->scheduleUpdate(&b, -1, [&](float) { order.push_back("update -1"); });
    scheduler()->schedule([&](float) { order.push_back("timer"); }, &c, 0, false, "t");
    stepFrames(1);
    EXPECT_EQ(order, std::vector<std::string>({"update -1", "update 5", "timer"}));
    // Pausing works per target: only the update of that address falls silent, while the other
    // update and the timer go on.
    scheduler()->pauseTarget(&a);
    order.clear();
    stepFrames(1);
    EXPECT_EQ(order, std::vector<std::string>({"update -1", "timer"}));
    scheduler()->unscheduleUpdate(&a);
    scheduler()->unscheduleUpdate(&b);
    scheduler()->unscheduleAllForTarget(&c);
    order.clear();
    stepFrames(1);
    EXPECT_TRUE(order.empty());
}

TEST_F(SchedulerTest, NodeUpdateIsCalledEveryFrameWithDt) {
    class Ticker : public Node {
    public:
        void update(float dt) override { total += dt; }
        float total = 0;
    };
    auto* ticker = new Ticker();  // owned by the test until the scene takes it
    ticker->scheduleUpdate();
    stepFrames(2);  // not on stage yet
    EXPECT_FLOAT_EQ(ticker->total, 0);
    scene->addChild(ticker);
    // The scene holds its own reference by now, so dropping the one from new leaves the scene as
    // the owner.
    ticker->release();
    stepFrames(12);
    EXPECT_NEAR(ticker->total, 0.5f, 1e-5);
    ticker->unscheduleUpdate();
    stepFrames(12);
    EXPECT_NEAR(ticker->total, 0.5f, 1e-5);
}

TEST_F(SchedulerTest, FunctionsPostedFromSeveralThreadsRunOnTheEngineThreadInOrder) {
    const int threads = 4, perThread = 200;
    const std::thread::id engineThread = std::this_thread::get_id();
    std::vector<std::vector<int>> seen(threads);
    std::atomic<int> offThread{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                // t and i are copied because the function runs later, when the loops have moved
                // on. The outer vector has its full size from the start and its inner lists are
                // filled on the engine thread, so they need no lock.
                scheduler()->performFunctionInEngineThread([&, t, i] {
                    if (std::this_thread::get_id() != engineThread) ++offThread;
                    seen[t].push_back(i);
                });
            }
        });
    }
    for (std::thread& w : workers) w.join();
    // Nothing runs before the next frame.
    for (const auto& s : seen) EXPECT_TRUE(s.empty());
    stepFrames(1);
    EXPECT_EQ(offThread.load(), 0);
    std::vector<int> expected(perThread);
    for (int i = 0; i < perThread; ++i) expected[i] = i;
    // Order is promised per posting thread only; how the four threads interleave is left open.
    for (const auto& s : seen) EXPECT_EQ(s, expected);
}

TEST_F(SchedulerTest, WorkPostedWhilePostedWorkRunsWaitsForTheNextFrame) {
    std::vector<int> order;
    scheduler()->performFunctionInEngineThread([&] {
        order.push_back(1);
        // Posting from inside posted work must not lengthen the running batch, so a function that
        // posts itself again runs once per frame.
        scheduler()->performFunctionInEngineThread([&] { order.push_back(2); });
    });
    stepFrames(1);
    EXPECT_EQ(order, std::vector<int>({1}));
    stepFrames(1);
    EXPECT_EQ(order, std::vector<int>({1, 2}));
}

}  // namespace
