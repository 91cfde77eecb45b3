/*
 * Builds small archives, unpacks them into a fresh storage folder and checks the return value, the
 * files on disk and the engine log. Unpacking goes entry by entry and stops at the first failure,
 * so entries before it stay on disk and the closing "end uncompressing" line is missing. The log
 * is mostly compared as a whole, which also shows steps that should not have happened.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>

#include "src/resource/PackageUnpacker.h"
#include "tests/support/LogLines.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ZipBuilder.h"

namespace {

// Every path under `root`, relative to it.
std::set<std::string> listTree(const std::string& root) {
    // A set makes two listings comparable, since directory iteration has no fixed order.
    std::set<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        paths.insert(std::filesystem::relative(entry.path(), root).string());
    return paths;
}

// The storage folder and the archive lie side by side in one temporary folder, so a file that
// lands outside the storage shows up in a listing of that folder.
class PackageUnpackerTest : public ::testing::Test {
protected:
    void SetUp() override {
        storage = dir.path() + "store/";
        std::filesystem::create_directories(storage);
        archive = dir.path() + "package.zip";
    }

    testsupport::TempDir dir;
    testsupport::LogCapture log;
    std::string storage;
    std::string archive;
};

TEST_F(PackageUnpackerTest, UnpacksDirectoryEntriesAndNestedFoldersWithoutThem) {
    std::string picture = noise(20000, 1);
    // "123/" and "123/empty/" have entries of their own, while "123/parts" and "123/parts/left"
    // exist only in a file's name and must be made on the way.
    ASSERT_TRUE(ZipBuilder()
                    .directory("123/")
                    .file("123/skin.xml", "<skin/>")
                    .file("123/parts/left/arm.png", picture)
                    .directory("123/empty/")
                    .write(archive));

    ASSERT_TRUE(PackageUnpacker::unpack(archive, storage));

    EXPECT_EQ(readFile(storage + "123/skin.xml"), "<skin/>");
    EXPECT_EQ(readFile(storage + "123/parts/left/arm.png"), picture);
    EXPECT_TRUE(isDirectory(storage + "123/empty"));
    // The whole engine log of the unpack; the folder made by the directory entry is not
    // created a second time.
    EXPECT_EQ(shownLines(log),
              (std::vector<std::string>{"start uncompressing", "create directory " + storage + "123/parts",
                                        "create directory " + storage + "123/parts/left", "end uncompressing"}));
}

// "a/b/" needs "a", which no entry created, so the unpacking ends there and "c.txt" is never
// reached. Missing parents are made for file entries only.
TEST_F(PackageUnpackerTest, DirectoryEntryCreatesOneLevelOnly) {
    ASSERT_TRUE(ZipBuilder().directory("a/b/").file("a/b/c.txt", "c").write(archive));

    EXPECT_FALSE(PackageUnpacker::unpack(archive, storage));

    EXPECT_EQ(shownLines(log),
              (std::vector<std::string>{"start uncompressing", "can not create directory " + storage + "a/b/"}));
    EXPECT_FALSE(pathExists(storage + "a"));
}

TEST_F(PackageUnpackerTest, NamesThatLeaveTheFolderFailBeforeAnythingOfThemIsWritten) {
    // 608 characters in all, refused for its length and not for where it points.
    const std::string longName = "pkg/" + std::string(600, 'n') + ".txt";
    const char* const unsafe[] = {"../evil.txt", "pkg/../../evil.txt", "pkg/..", "..", "/tmp/evil-abs.txt"};
    std::vector<std::string> names(std::begin(unsafe), std::end(unsafe));
    names.push_back(longName);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        log.clear();
        std::filesystem::remove_all(storage);
        std::filesystem::create_directories(storage);
        std::filesystem::remove(archive);
        // Taken after the storage was emptied and before the archive is written, so the difference
        // is what the unpacking left.
        std::set<std::string> before = listTree(dir.path());
        // A good entry first: what was unpacked before the failure stays.
        ASSERT_TRUE(ZipBuilder().file("first.txt", "1").file(name, "evil").write(archive));

        EXPECT_FALSE(PackageUnpacker::unpack(archive, storage));

        EXPECT_EQ(shownLines(log), (std::vector<std::string>{"start uncompressing", "can not read file info"}));
        EXPECT_EQ(readFile(storage + "first.txt"), "1");
        std::set<std::string> after = listTree(dir.path());
        // Apart from the good first entry and the archive itself, the tree must be as it was.
        after.erase("store/first.txt");
        after.erase("package.zip");
        before.erase("package.zip");
        EXPECT_EQ(after, before);
        EXPECT_FALSE(pathExists("/tmp/evil-abs.txt"));
    }
}

// Only a path part that is exactly ".." leads upwards. Dots within a name, three dots or a leading
// dot are ordinary characters.
TEST_F(PackageUnpackerTest, NamesWithDotsThatStayInsideAreAccepted) {
    ASSERT_TRUE(ZipBuilder().file("a..b/c..txt", "x").file("...", "y").file("pkg/.hidden", "z").write(archive));

    ASSERT_TRUE(PackageUnpacker::unpack(archive, storage));

    EXPECT_EQ(readFile(storage + "a..b/c..txt"), "x");
    EXPECT_EQ(readFile(storage + "..."), "y");
    EXPECT_EQ(readFile(storage + "pkg/.hidden"), "z");
}

// A name is refused for a ".." part even where the path would stay inside, as in "x/../y", for a
// leading slash and for a backslash. Empty and "." parts are accepted.
TEST_F(PackageUnpackerTest, EntrySafetyRuleTable) {
    struct Case {
        const char* name;
        bool safe;
    } cases[] = {
        {"pkg/skin.xml", true}, {"pkg/", true},   {"a..b", true},  {"..a/b", true},  {"../x", false},
        {"x/../y", false},      {"x/..", false},  {"/x", false},   {"x//y", true},   {"x/./y", true},
        {"..", false},          {"x/../", false}, {"a\\b", false}, {"..\\x", false},
    };
    for (const Case& c : cases) EXPECT_EQ(PackageUnpacker::isSafeEntryName(c.name), c.safe) << c.name;
}

TEST_F(PackageUnpackerTest, FailuresOfEachStepAreLoggedAndFail) {
    // Not an archive at all (an error page saved under the archive's name).
    ASSERT_TRUE(writeFile(archive, "<html>404 Not Found</html>"));
    EXPECT_FALSE(PackageUnpacker::unpack(archive, storage));
    EXPECT_EQ(shownLines(log), std::vector<std::string>{"can not open downloaded zip file " + archive});

    // No file.
    log.clear();
    EXPECT_FALSE(PackageUnpacker::unpack(dir.path() + "missing.zip", storage));
    EXPECT_EQ(shownLines(log),
              std::vector<std::string>{"can not open downloaded zip file " + dir.path() + "missing.zip"});

    // A file entry whose destination is a folder.
    log.clear();
    // "pkg" exists as a folder by the time the file of the same name is to be opened for writing.
    ASSERT_TRUE(ZipBuilder().directory("pkg/").file("pkg", "x").write(archive));
    EXPECT_FALSE(PackageUnpacker::unpack(archive, storage));
    EXPECT_EQ(countShown(log, "can not open destination file " + storage + "pkg"), 1u);
}

TEST_F(PackageUnpackerTest, CorruptEntryDataFailsWithTheReadError) {
    std::string data = noise(65536, 7);
    ASSERT_TRUE(ZipBuilder().file("big.bin", data).write(archive));
    std::string bytes = readFile(archive);
    // Damage the stored data well past the local header, keeping the length.
    for (size_t i = 4000; i < 4100; ++i) bytes[i] = static_cast<char>(~bytes[i]);
    ASSERT_TRUE(writeFile(archive, bytes));

    EXPECT_FALSE(PackageUnpacker::unpack(archive, storage));

    std::vector<std::string> shown = shownLines(log);
    // The start line and the error, with no closing line after them.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "start uncompressing");
    // The number depends on how the damage is noticed, so any negative code is accepted.
    EXPECT_TRUE(std::regex_match(shown[1], std::regex("can not read zip file big\\.bin, error code is -[0-9]+")))
        << shown[1];
}

}  // namespace
