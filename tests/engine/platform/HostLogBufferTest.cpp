/*
 * Checks the log buffer that keeps the latest lines in memory and can also write them to a file.
 * The buffer is reached through static functions and so is shared by all tests here; the fixture
 * empties, silences and installs it before each one and undoes that afterwards. Lines enter
 * through engine::writeLogLine(), which reaches the buffer only while it is installed. The tests
 * then compare the kept lines with the running counts of written and dropped ones.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/HostLogBuffer.h"

namespace {

using engine::HostLogBuffer;
using engine::LogLine;

// The buffer installed and empty, writing nowhere; given back to stderr afterwards.
class HostLogBufferTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostLogBuffer::clear();
        HostLogBuffer::writeTo(nullptr);
        HostLogBuffer::install();
    }
    // Also runs after the test that has already uninstalled the buffer, so a second uninstall()
    // must do no harm.
    void TearDown() override {
        HostLogBuffer::uninstall();
        HostLogBuffer::writeTo(stderr);
        HostLogBuffer::clear();
    }

    // With this priority and tag a line is shown as "I/T: text".
    static void write(const std::string& text) { engine::writeLogLine({engine::LOG_INFO, "T", text}); }
    static std::vector<std::string> texts(const std::vector<LogLine>& lines) {
        std::vector<std::string> out;
        for (const LogLine& l : lines) out.push_back(l.text);
        return out;
    }
};

// Lines are numbered from 0, so after 5 too many the oldest one kept is "5". Written equals kept
// plus dropped, and clear() sets the counts back along with the lines.
TEST_F(HostLogBufferTest, keepsTheLatestLinesAtItsBoundAndCountsWhatItDropped) {
    const size_t extra = 5;
    for (size_t i = 0; i < HostLogBuffer::kMaxLines + extra; ++i) write(std::to_string(i));
    const std::vector<LogLine> lines = HostLogBuffer::lines();
    ASSERT_EQ(lines.size(), HostLogBuffer::kMaxLines);
    EXPECT_EQ(lines.front().text, std::to_string(extra));
    EXPECT_EQ(lines.back().text, std::to_string(HostLogBuffer::kMaxLines + extra - 1));
    EXPECT_EQ(HostLogBuffer::dropped(), extra);
    EXPECT_EQ(HostLogBuffer::written(), HostLogBuffer::kMaxLines + extra);
    HostLogBuffer::clear();
    EXPECT_TRUE(HostLogBuffer::lines().empty());
    EXPECT_EQ(HostLogBuffer::dropped(), 0u);
    EXPECT_EQ(HostLogBuffer::written(), 0u);
}

// A mark is the value of written() at some moment, not an index into the kept lines, so it stays
// usable when old lines are dropped.
TEST_F(HostLogBufferTest, linesSinceAMarkAreTheOnesAfterIt) {
    write("a");
    write("b");
    const size_t mark = HostLogBuffer::written();
    EXPECT_TRUE(HostLogBuffer::linesSince(mark).empty());
    write("c");
    write("d");
    EXPECT_EQ(texts(HostLogBuffer::linesSince(mark)), (std::vector<std::string>{"c", "d"}));
    EXPECT_EQ(texts(HostLogBuffer::linesSince(0)), (std::vector<std::string>{"a", "b", "c", "d"}));

    // Filled to one past the bound ("a" dropped): a mark still holds; one from before the drop
    // reads the lines after it that are kept.
    for (size_t i = 0; i < HostLogBuffer::kMaxLines - 5; ++i) write("x");
    // 4 + (kMaxLines - 5) lines so far, so `late` is kMaxLines - 1. "e" fills the buffer and "f"
    // pushes "a" out.
    const size_t late = HostLogBuffer::written();
    write("e");
    write("f");
    EXPECT_EQ(HostLogBuffer::dropped(), 1u);
    EXPECT_EQ(texts(HostLogBuffer::linesSince(late)), (std::vector<std::string>{"e", "f"}));
    // kMaxLines + 1 lines were written and the mark is 2, which leaves kMaxLines - 1 after it, all
    // still kept.
    EXPECT_EQ(HostLogBuffer::linesSince(mark).size(), HostLogBuffer::kMaxLines - 1);
    EXPECT_EQ(HostLogBuffer::linesSince(0).size(), HostLogBuffer::kMaxLines);

    // A mark from before a clear: every line kept since is newer.
    HostLogBuffer::clear();
    // The count restarts at 1 here, far below `late`, and the whole buffer is returned.
    write("g");
    EXPECT_EQ(texts(HostLogBuffer::linesSince(late)), (std::vector<std::string>{"g"}));
}

// An untagged debug line is shown bare; others get a priority letter and the tag, even an empty
// one. Priorities without a letter show "?". A newline at the end is removed, so the one added on
// writing leaves no blank line.
TEST_F(HostLogBufferTest, eachLineIsWrittenAsTheDeviceLogShowsIt) {
    struct Case {
        LogLine line;
        std::string shown;
    };
    const Case cases[] = {
        {{engine::LOG_DEBUG, "", "an engine line"}, "an engine line"},
        {{engine::LOG_DEBUG, "", "ends in a newline\n"}, "ends in a newline"},
        {{engine::LOG_INFO, "NATIVE", "glview.w = 720"}, "I/NATIVE: glview.w = 720"},
        {{engine::LOG_DEBUG, "T", "tagged debug"}, "D/T: tagged debug"},
        {{engine::LOG_VERBOSE, "V", "v"}, "V/V: v"},
        {{engine::LOG_WARN, "W", "w\n"}, "W/W: w"},
        {{engine::LOG_ERROR, "", "untagged error"}, "E/: untagged error"},
        {{99, "T", "odd priority"}, "?/T: odd priority"},
        {{1, "T", "too low"}, "?/T: too low"},
    };
    char* text = nullptr;
    size_t size = 0;
    std::FILE* file = open_memstream(&text, &size);
    ASSERT_NE(file, nullptr);
    HostLogBuffer::writeTo(file);
    std::string want;
    for (const Case& c : cases) {
        EXPECT_EQ(HostLogBuffer::shown(c.line), c.shown);
        engine::writeLogLine(c.line);
        want += c.shown + "\n";
    }
    // Must come before `text` and `size` are read, as open_memstream updates them only on a flush
    // or close, and before fclose(), so that the buffer no longer holds the file. The memory is
    // the caller's to free once the file is closed.
    HostLogBuffer::writeTo(nullptr);  // flushes the file it leaves
    EXPECT_EQ(std::string(text, size), want);
    std::fclose(file);
    std::free(text);
    // Kept whole, tag and priority as they came.
    const std::vector<LogLine> kept = HostLogBuffer::lines();
    ASSERT_EQ(kept.size(), sizeof cases / sizeof *cases);
    // These indices follow the order of `cases`.
    EXPECT_EQ(kept[2].tag, "NATIVE");
    EXPECT_EQ(kept[2].priority, engine::LOG_INFO);
    EXPECT_EQ(kept[1].text, "ends in a newline\n");
}

TEST_F(HostLogBufferTest, uninstallGivesTheLogBackAndKeepsWhatItHad) {
    write("kept");
    EXPECT_TRUE(HostLogBuffer::installed());
    HostLogBuffer::install();  // again: the same buffer
    EXPECT_EQ(texts(HostLogBuffer::lines()), std::vector<std::string>{"kept"});
    HostLogBuffer::uninstall();
    EXPECT_FALSE(HostLogBuffer::installed());
    // The buffer still writes nowhere, so what is captured here comes from the log's own output.
    testing::internal::CaptureStderr();
    write("to stderr only");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "I/T: to stderr only\n");
    EXPECT_EQ(texts(HostLogBuffer::lines()), std::vector<std::string>{"kept"});
}

// Each line holds its thread's number, so the kept lines can be counted per thread. All 8000 must
// fit within kMaxLines, or the per-thread counts would fall short even with nothing lost between
// threads.
TEST_F(HostLogBufferTest, linesFromManyThreadsAreAllCounted) {
    const int threads = 4, each = 2000;
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t)
        writers.emplace_back([t] {
            for (int i = 0; i < each; ++i) write(std::to_string(t));
        });
    // Joined before reading, so the counts are final.
    for (std::thread& w : writers) w.join();
    EXPECT_EQ(HostLogBuffer::written(), size_t(threads * each));
    std::vector<int> perThread(threads, 0);
    for (const LogLine& line : HostLogBuffer::lines()) ++perThread[size_t(std::stoi(line.text))];
    for (int t = 0; t < threads; ++t) EXPECT_EQ(perThread[size_t(t)], each) << t;
}

}  // namespace
