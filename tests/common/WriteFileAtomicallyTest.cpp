/*
 * Checks two ways of putting a whole file in place, one that replaces an existing file and one
 * that refuses to. Besides the return value, the tests look at what is left on disk: the target's
 * content and the absence of the ".tmp" file beside it, after success and after failure.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "src/common/WriteFileAtomically.h"
#include "tests/support/TestSupport.h"

namespace {

// For an empty file the insertion sets the fail bit of the string stream, but str() still gives
// "".
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(WriteFileAtomicallyTest, ReplacesTheWholeFileAndLeavesNoTemporary) {
    testsupport::TempDir dir;
    const std::string file = dir.path() + "list.json";
    // The long content comes first, so bytes left over from it would show after the one-byte
    // write.
    EXPECT_TRUE(writeFileAtomically(std::string(100000, 'a'), file));
    EXPECT_TRUE(writeFileAtomically("b", file));
    EXPECT_EQ(readFile(file), "b");
    EXPECT_TRUE(writeFileAtomically("", file));
    EXPECT_EQ(readFile(file), "");
    EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
    // A stale temporary from an earlier crash is simply replaced.
    std::ofstream(file + ".tmp") << "half of something";
    EXPECT_TRUE(writeFileAtomically("c", file));
    EXPECT_EQ(readFile(file), "c");
    EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
}

TEST(WriteFileAtomicallyTest, FailuresLeaveTheOldFileAndNoTemporary) {
    testsupport::TempDir dir;
    EXPECT_FALSE(writeFileAtomically("x", dir.path() + "missing/list.json"));
    std::filesystem::create_directories(dir.path() + "folder");
    // The target is an existing folder, which a file cannot replace; the folder must survive and
    // its temporary must be gone.
    EXPECT_FALSE(writeFileAtomically("x", dir.path() + "folder"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "folder"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "folder.tmp"));
}

TEST(WriteFileAtomicallyTest, CreateNeverReplaces) {
    testsupport::TempDir dir;
    const std::string file = dir.path() + "seed.db";
    EXPECT_TRUE(createFileAtomically("first", file));
    EXPECT_FALSE(createFileAtomically("second", file));
    EXPECT_EQ(readFile(file), "first");
    EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
    // Not even through a dangling link.
    std::filesystem::create_symlink(dir.path() + "nowhere", dir.path() + "link.db");
    EXPECT_FALSE(createFileAtomically("x", dir.path() + "link.db"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "nowhere"));
}

}  // namespace
