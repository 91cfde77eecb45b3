// A process killed while it writes "DressData.json" leaves the old file or the new one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <thread>

#include "engine/base/FileUtils.h"
#include "src/data/ZoneData.h"
#include "tests/support/ReplyTexts.h"
#include "tests/support/TestSupport.h"

extern char** environ;

namespace {

constexpr const char* kChildFolder = "MOREKA_DRESS_WRITER_FOLDER";
constexpr const char* kChildPipe = "MOREKA_DRESS_WRITER_FD";

std::string listOf(int firstPid, int count) {
    std::vector<replytexts::Dress> dresses;
    for (int i = 0; i < count; ++i) dresses.push_back(replytexts::dress(firstPid + i, i % 9 + 1));
    return replytexts::dressList(dresses);
}

// Two lists of different sizes, so a part of one is never the other.
const std::string& oldList() {
    static const std::string text = listOf(1, 1500);
    return text;
}
const std::string& newList() {
    static const std::string text = listOf(5000, 2500);
    return text;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The child: writes the two lists in turn until it is killed, one byte on the pipe after
// each write.
[[noreturn]] void writeUntilKilled(const std::string& folder, int fd) {
    engine::FileUtils::getInstance()->setWritablePath(folder);
    ZoneData zone;
    for (unsigned round = 0;; ++round) {
        zone.responseAllDressData(round % 2 ? oldList() : newList(), [fd] {
            char done = 1;
            if (::write(fd, &done, 1) != 1) std::_Exit(3);
        });
    }
}

// Reads `count` bytes from `fd`, for at most 20 s.
bool readProgress(int fd, int count) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (count > 0 && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char buffer[64];
        ssize_t n = ::read(fd, buffer, std::min<size_t>(sizeof buffer, static_cast<size_t>(count)));
        if (n <= 0) return false;
        count -= static_cast<int>(n);
    }
    return count <= 0;
}

// Waits for the next byte on `fd`; the time it took, or a negative value when none came.
double secondsToNextWrite(int fd) {
    auto start = std::chrono::steady_clock::now();
    if (!readProgress(fd, 1)) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(DressFileCrashTest, WriterKilledMidWriteLeavesTheOldOrTheNewFile) {
    if (const char* folder = std::getenv(kChildFolder)) writeUntilKilled(folder, std::atoi(std::getenv(kChildPipe)));

    testsupport::TempDir dir;
    const std::string file = dir.path() + "DressData.json";
    const std::string oldText = replytexts::compact(oldList()), newText = replytexts::compact(newList());
    std::mt19937 random(14);
    int rounds = 0, midWrite = 0;
    // Rounds until the kill has landed inside a write a few times (a temporary file was left),
    // bounded: where it lands is a matter of timing. A sanitizer build starts and parses many
    // times slower, so there the rounds are fewer and also bounded in time: every round still
    // checks the file, and a landing inside a write is reported rather than required.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    const int minRounds = 4, maxRounds = 16;
    const bool mustLandInsideAWrite = false;
    const auto budget = std::chrono::seconds(25);
#else
    const int minRounds = 8, maxRounds = 40;
    const bool mustLandInsideAWrite = true;
    const auto budget = std::chrono::seconds(120);
#endif
    const auto began = std::chrono::steady_clock::now();
    auto inBudget = [&] { return std::chrono::steady_clock::now() - began < budget; };
    while (rounds < minRounds || (midWrite < 3 && rounds < maxRounds && inBudget())) {
        ++rounds;
        int progress[2];
        ASSERT_EQ(::pipe(progress), 0);
        ::fcntl(progress[0], F_SETFD, FD_CLOEXEC);
        std::string folderVar = std::string(kChildFolder) + "=" + dir.path();
        std::string pipeVar = std::string(kChildPipe) + "=" + std::to_string(progress[1]);
        // The child's own temporary writable path goes under ours, so it is removed with it.
        std::string tmpVar = "TMPDIR=" + dir.path();
        std::vector<char*> env;
        for (char** e = environ; *e; ++e) env.push_back(*e);
        env.push_back(&folderVar[0]);
        env.push_back(&pipeVar[0]);
        env.push_back(&tmpVar[0]);
        env.push_back(nullptr);
        std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
        std::string filter = "--gtest_filter=DressFileCrashTest.WriterKilledMidWriteLeavesTheOldOrTheNewFile";
        char* argv[] = {&exe[0], &filter[0], nullptr};
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t child = -1;
        int spawned = ::posix_spawn(&child, exe.c_str(), &quiet, nullptr, argv, env.data());
        posix_spawn_file_actions_destroy(&quiet);
        ASSERT_EQ(spawned, 0);
        ::close(progress[1]);

        // One write to start from, one to time a round of parse and write; after the next, the
        // kill comes within the round's last part, where the file is written.
        ASSERT_TRUE(readProgress(progress[0], 1)) << "the writer made no progress";
        double round = secondsToNextWrite(progress[0]);
        ASSERT_GT(round, 0) << "the writer made no progress";
        ASSERT_TRUE(readProgress(progress[0], 1));
        std::uniform_real_distribution<double> share(0.5, 1.1);
        std::this_thread::sleep_for(std::chrono::duration<double>(round * share(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(progress[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself, status " << status;

        if (std::filesystem::exists(file + ".tmp")) ++midWrite;
        const std::string text = readFile(file);
        ASSERT_TRUE(text == oldText || text == newText)
            << "round " << rounds << ": " << text.size() << " bytes, neither list";
    }
    std::cout << "killed inside a write in " << midWrite << " of " << rounds << " rounds\n";
    if (mustLandInsideAWrite) EXPECT_GE(midWrite, 1) << "no kill landed inside a write in " << rounds << " rounds";
}

}  // namespace
