// The host commands' way to the engine thread, with a stand-in engine thread: this test's thread
// is the engine thread, and what is posted for it waits until the test runs it, as a frame would.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "src/bridge/HostCommandQueue.h"
#include "tests/support/LogLines.h"
#include "tests/support/TestSupport.h"

namespace {

class HostCommandQueueTest : public ::testing::Test {
protected:
    // Runs what was posted, as the engine thread does when a frame starts; answers how many.
    size_t runPosted() {
        std::vector<std::function<void()>> batch;
        {
            std::lock_guard<std::mutex> lock(_postedMutex);
            batch.swap(_posted);
        }
        for (auto& f : batch) f();
        return batch.size();
    }

    // What the commands did, in the order they ran (engine thread only).
    std::vector<std::string> ran;
    const std::thread::id engineThread = std::this_thread::get_id();
    HostCommandQueue queue{[this] { return std::this_thread::get_id() == engineThread; },
                           [this](std::function<void()> f) {
                               std::lock_guard<std::mutex> lock(_postedMutex);
                               _posted.push_back(std::move(f));
                           }};

    HostCommandQueue::Command record(const std::string& what) {
        return [this, what] {
            EXPECT_EQ(std::this_thread::get_id(), engineThread) << what << " ran off the engine thread";
            ran.push_back(what);
        };
    }

private:
    std::mutex _postedMutex;
    std::vector<std::function<void()>> _posted;
};

const char* const kHandOver =
    " called off the engine thread: this thread's commands are handed to the engine thread and run there in call order";

}  // namespace

TEST_F(HostCommandQueueTest, OnTheEngineThreadACommandRunsAtOnceAndNothingIsPosted) {
    testsupport::LogCapture log;
    queue.submit("first", record("a"));
    queue.submit("second", record("b"));
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(runPosted(), 0u);
    EXPECT_EQ(log.count(kHandOver), 0u);
}

TEST_F(HostCommandQueueTest, FromTwoOtherThreadsEachThreadsCommandsRunOnTheEngineThreadInItsOrder) {
    testsupport::LogCapture log;
    constexpr int kEach = 2000;
    auto send = [this](const std::string& who) {
        for (int i = 0; i < kEach; ++i) queue.submit("NativeHelper_test", record(who + std::to_string(i)));
    };
    std::thread first(send, "x");
    std::thread second(send, "y");
    // Frames run while the commands arrive (bounded in real time: a lost command fails the test).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ran.size() < 2u * kEach && std::chrono::steady_clock::now() < deadline) {
        runPosted();
        std::this_thread::yield();
    }
    first.join();
    second.join();
    runPosted();
    EXPECT_EQ(queue.waiting(), 0u);
    ASSERT_EQ(ran.size(), 2u * kEach);
    int nextX = 0, nextY = 0;
    for (const std::string& what : ran) {
        int& next = what[0] == 'x' ? nextX : nextY;
        ASSERT_EQ(what.substr(1), std::to_string(next)) << "out of order: " << what;
        ++next;
    }
    // One line per sending thread, whatever the number of its commands.
    EXPECT_EQ(countShown(log, std::string("I/MOREKA_NATIVE: --------------NativeHelper_test") + kHandOver), 2u);
}

TEST_F(HostCommandQueueTest, AnEngineThreadCommandRunsAfterThoseHandedOverBeforeIt) {
    std::thread other([this] {
        queue.submit("handed", record("handed 1"));
        queue.submit("handed", record("handed 2"));
    });
    other.join();
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(queue.waiting(), 2u);
    queue.submit("direct", record("direct"));
    EXPECT_EQ(ran, (std::vector<std::string>{"handed 1", "handed 2", "direct"}));
    // The runs posted for the two find nothing left.
    runPosted();
    EXPECT_EQ(ran.size(), 3u);
}

TEST_F(HostCommandQueueTest, ARunPostedForAQueueThatIsGoneDoesNothing) {
    std::vector<std::function<void()>> posted;
    bool ran = false;
    {
        HostCommandQueue gone([] { return false; }, [&posted](std::function<void()> f) { posted.push_back(f); });
        gone.submit("late", [&ran] { ran = true; });
    }
    ASSERT_EQ(posted.size(), 1u);
    posted.front()();
    EXPECT_FALSE(ran);
}
