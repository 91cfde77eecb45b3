// "DressData.json" written while the process may not grow a file past a limit (what a full disk
// looks like to the writer): the short write is noticed, the old file stays, the chain goes on.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "engine/base/FileUtils.h"
#include "src/data/ZoneData.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ReplyTexts.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr rlim_t kFileLimit = 4096;

std::string bigList() {
    std::vector<replytexts::Dress> dresses;
    for (int pid = 1; pid <= 200; ++pid) dresses.push_back(replytexts::dress(pid, pid % 9 + 1));
    return replytexts::dressList(dresses);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The child: under the limit (with the signal that would end it ignored, so the write sees
// EFBIG), parses and writes the big list, then prints whether `done` ran and every log line.
int writeUnderLimitChild(const std::vector<std::string>& args) {
    if (args.size() != 1) return 90;
    engine::FileUtils::getInstance()->setWritablePath(args[0]);
    ZoneData zone;
    // The record database is made first (its first file is larger than the limit), and the
    // file the test put there is read back from the parent afterwards.
    const std::string old = readFile(ZoneData::dressFilePath());
    zone.loadDressListHttpStr(replytexts::dressList({replytexts::dress(7, 7)}));
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{kFileLimit, kFileLimit};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 91;
    testsupport::LogCapture log;
    int called = 0;
    const bool parsed = zone.responseAllDressData(bigList(), [&] { ++called; });
    std::cout << "parsed " << parsed << "\ndone " << called << "\n";
    for (const std::string& line : log.texts()) std::cout << "log " << line << "\n";
    std::cout << "records " << (zone.getDressData(200).pid == 200) << "\n";
    std::cout << "old file " << (readFile(ZoneData::dressFilePath()) == old) << "\n";
    return 0;
}

const testsupport::ChildMode kWriteUnderLimit("dress-file-under-limit", &writeUnderLimitChild);

TEST(DressFileLimitTest, ShortWriteUnderAFileSizeLimitKeepsTheOldFileAndCallsDone) {
    testsupport::TempDir dir;
    const std::string file = dir.path() + "DressData.json";
    ASSERT_GT(replytexts::compact(bigList()).size(), kFileLimit * 2) << "the list must not fit";
    const std::string old = replytexts::compact(replytexts::dressList({replytexts::dress(7, 7)}));
    std::ofstream(file, std::ios::binary) << old;

    testsupport::TempDir output;
    testsupport::ChildProcess child("dress-file-under-limit", {dir.path()}, output.path());
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.wait(60.0));
    ASSERT_EQ(child.status(), 0) << child.err();
    const std::string expected = "parsed 1\ndone 1\nlog cannot write " + file + "\nrecords 1\nold file 1\n";
    EXPECT_EQ(child.out(), expected);
    EXPECT_EQ(readFile(file), old);
    EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
}

}  // namespace
