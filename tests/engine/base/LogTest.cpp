/*
 * Checks that engine and platform logging pass through one replaceable sink. LogCapture takes the
 * sink over for as long as it is in scope, so each test creates it before logging and then reads
 * the lines back. The last test also installs a sink by hand to show that the capture has let go.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/PlatformLog.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(LogTest, EngineAndPlatformLogsReachTheSameSink) {
    testsupport::LogCapture logs;
    engine::log("papapa %s", "/data/");
    engine::platformLog(engine::LOG_INFO, "NATIVE", "glview.w = %d; glview.h = %d ", 720, 1280);
    engine::log("GetParseError %s\n", "bad");
    std::vector<engine::LogLine> lines = logs.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "papapa /data/");
    EXPECT_EQ(lines[0].tag, "");
    EXPECT_EQ(lines[0].priority, engine::LOG_DEBUG);
    EXPECT_EQ(lines[1].text, "glview.w = 720; glview.h = 1280 ");
    EXPECT_EQ(lines[1].tag, "NATIVE");
    EXPECT_EQ(lines[1].priority, engine::LOG_INFO);
    EXPECT_EQ(lines[2].text, "GetParseError bad\n");  // kept exactly as written
    EXPECT_TRUE(logs.contains("glview.w = 720"));
    // count() counts lines, not matches: "glview" stands twice in this one line, yet the result is
    // 1.
    EXPECT_EQ(logs.count("glview"), 1u);
    EXPECT_EQ(logs.count("missing"), 0u);
    logs.clear();
    EXPECT_TRUE(logs.lines().empty());
}

TEST(LogTest, LongLinesAreNotCut) {
    testsupport::LogCapture logs;
    std::string long_text(5000, 'x');
    engine::log("%s|%d", long_text.c_str(), 42);
    // The number comes after the 5000 characters, so a cut anywhere would lose it.
    ASSERT_EQ(logs.texts().size(), 1u);
    EXPECT_EQ(logs.texts()[0], long_text + "|42");
}

TEST(LogTest, LinesFromSeveralThreadsAllArriveWhole) {
    testsupport::LogCapture logs;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 100; ++i) engine::platformLog(engine::LOG_WARN, "T", "thread %d line %d", t, i);
        });
    for (auto& th : threads) th.join();
    // 4 threads times 100 lines; a lost line would lower the count.
    EXPECT_EQ(logs.count("thread "), 400u);
    EXPECT_EQ(logs.count("thread 2 line 99"), 1u);
}

TEST(LogTest, CaptureEndsWithItsScope) {
    std::vector<engine::LogLine> seen;
    {
        testsupport::LogCapture logs;
        engine::log("inside");
        seen = logs.lines();
    }
    EXPECT_EQ(seen.size(), 1u);
    // Back to stderr: capture a custom sink to prove the capture no longer gets lines.
    std::vector<std::string> custom;
    engine::setLogSink([&](const engine::LogLine& l) { custom.push_back(l.text); });
    engine::log("after");
    // The sink refers to the local vector, so it is removed before that vector goes out of scope.
    engine::setLogSink({});
    EXPECT_EQ(custom, std::vector<std::string>({"after"}));
}

}  // namespace
