/*
 * Exercises the shared FileUtils instance against real folders on disk: lookup through search
 * paths, folder handling, whole-file reads and writes, the writable path, and atomic replacement
 * and creation. That instance outlives a test, so the fixture saves its search paths beforehand
 * and puts them back afterwards. The writable path is not part of that, so tests that change it
 * restore it themselves at their end. File names are appended straight to the temporary folder's
 * path, which therefore has to end in a slash.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "tests/support/TestSupport.h"

using engine::FileUtils;

namespace {

// A failed ASSERT_TRUE returns from this helper only: the calling test is marked failed but runs
// on.
void writeFile(const std::string& path, const std::string& content) {
    ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile(content, path)) << path;
}

// Each test gets its own folders and leaves the search paths as it found them.
class FileUtilsTest : public testing::Test {
protected:
    void SetUp() override { _savedPaths = files->getSearchPaths(); }
    void TearDown() override { files->setSearchPaths(_savedPaths); }

    // Set while the fixture is constructed, so it is ready when SetUp reads the search paths.
    FileUtils* files = FileUtils::getInstance();
    testsupport::TempDir dir;

private:
    std::vector<std::string> _savedPaths;
};

TEST_F(FileUtilsTest, SearchPathsAreTriedInOrder) {
    std::string first = dir.path() + "first", second = dir.path() + "second/";
    ASSERT_TRUE(files->createDirectory(first));
    ASSERT_TRUE(files->createDirectory(second));
    // The same name with different text in both folders lets the content tell which folder won;
    // only.txt shows that the search goes on past the first folder.
    writeFile(first + "/both.txt", "first");
    writeFile(second + "both.txt", "second");
    writeFile(second + "only.txt", "only");
    // A search path given without the final "/" gets one.
    files->setSearchPaths({first, second});
    EXPECT_EQ(files->getSearchPaths()[0], first + "/");

    struct Case {
        std::string name, expectedPath, content;
    };
    // A name found nowhere gives an empty path and empty text. The empty name does too, rather
    // than resolving to a search folder itself.
    const std::vector<Case> cases = {
        {"both.txt", first + "/both.txt", "first"},
        {"only.txt", second + "only.txt", "only"},
        {"missing.txt", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(files->fullPathForFilename(c.name), c.expectedPath);
        EXPECT_EQ(files->getStringFromFile(c.name), c.content);
        EXPECT_EQ(files->isFileExist(c.name), !c.expectedPath.empty());
    }
    // Front insertion changes the winner.
    files->addSearchPath(second, true);
    // `second` was already in the list, behind `first`; adding it at the front must still put it
    // ahead.
    EXPECT_EQ(files->getStringFromFile("both.txt"), "second");
}

TEST_F(FileUtilsTest, AbsolutePathsAreAnsweredAsGivenWithoutChecking) {
    files->setSearchPaths({dir.path()});
    // A non-empty answer is thus no proof that an absolute path exists, while a relative name that
    // is not found gives an empty one. Callers need isFileExist to know.
    EXPECT_EQ(files->fullPathForFilename("/no/such/file.png"), "/no/such/file.png");
    EXPECT_FALSE(files->isFileExist("/no/such/file.png"));
    writeFile(dir.path() + "real.txt", "x");
    EXPECT_TRUE(files->isFileExist(dir.path() + "real.txt"));
}

TEST_F(FileUtilsTest, DirectoriesAreCreatedRecursivelyAndTold) {
    std::string deep = dir.path() + "a/b/c/";
    EXPECT_FALSE(files->isDirectoryExist(deep));
    EXPECT_TRUE(files->createDirectory(deep));
    EXPECT_TRUE(files->isDirectoryExist(deep));
    EXPECT_TRUE(files->isDirectoryExist(dir.path() + "a/b"));
    EXPECT_TRUE(files->createDirectory(deep));  // existing: still true
    // A file is not a folder, and a folder is not a file.
    writeFile(dir.path() + "a/file", "x");
    EXPECT_FALSE(files->isDirectoryExist(dir.path() + "a/file"));
    EXPECT_FALSE(files->isFileExist(dir.path() + "a/b"));
    EXPECT_FALSE(files->createDirectory(dir.path() + "a/file/below"));
    // Relative folders resolve through the search paths.
    files->setSearchPaths({dir.path()});
    EXPECT_TRUE(files->isDirectoryExist("a/b/c"));
    // The folder still holds b/c and a file, so removal has to take the contents along.
    EXPECT_TRUE(files->removeDirectory(dir.path() + "a"));
    EXPECT_FALSE(files->isDirectoryExist(deep));
}

TEST_F(FileUtilsTest, WholeFileReadsAsTextAndBytes) {
    // Zero bytes at the start, middle and end: a reader that stopped at the first zero would
    // return empty text instead of all 8 bytes.
    const std::vector<uint8_t> bytes = {0, 1, 2, 255, 0, 'a', '\n', 0};
    ASSERT_TRUE(files->writeDataToFile(bytes, dir.path() + "bin"));
    EXPECT_EQ(files->getDataFromFile(dir.path() + "bin"), bytes);
    EXPECT_EQ(files->getStringFromFile(dir.path() + "bin"), std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(files->getFileSize(dir.path() + "bin"), 8);
    std::string big(200000, 'z');
    writeFile(dir.path() + "big", big);
    EXPECT_EQ(files->getStringFromFile(dir.path() + "big"), big);
    // Missing files and folders read as empty.
    EXPECT_TRUE(files->getDataFromFile(dir.path() + "none").empty());
    EXPECT_EQ(files->getStringFromFile(dir.path()), "");
    // -1 sets a missing file apart from an empty one, whose size is 0; later tests use it to show
    // that no file was left behind.
    EXPECT_EQ(files->getFileSize(dir.path() + "none"), -1);
    // Writing does not create missing parent folders.
    EXPECT_FALSE(files->writeStringToFile("x", dir.path() + "no/folder/file"));
    EXPECT_TRUE(files->removeFile(dir.path() + "bin"));
    EXPECT_FALSE(files->isFileExist(dir.path() + "bin"));
}

TEST_F(FileUtilsTest, WritablePathAlwaysEndsInASlash) {
    std::string saved = files->getWritablePath();
    files->setWritablePath(dir.path() + "w");
    EXPECT_EQ(files->getWritablePath(), dir.path() + "w/");
    EXPECT_TRUE(files->isDirectoryExist(dir.path() + "w"));
    files->setWritablePath(saved);
    EXPECT_EQ(files->getWritablePath(), saved);
}

TEST_F(FileUtilsTest, WritablePathFolderIsMadeOnFirstUseAfterEachSet) {
    const std::string saved = files->getWritablePath();
    const std::string nested = dir.path() + "data/user/";
    files->setWritablePath(nested);
    EXPECT_FALSE(files->isDirectoryExist(nested));  // setting alone touches nothing
    EXPECT_EQ(files->getWritablePath(), nested);
    EXPECT_TRUE(files->isDirectoryExist(nested));

    // Setting the same path again after the folder went makes it anew.
    ASSERT_TRUE(files->removeDirectory(dir.path() + "data"));
    // The path equals the current one, so a setter that skipped equal values would leave the
    // removed folder missing.
    files->setWritablePath(nested);
    EXPECT_EQ(files->getWritablePath(), nested);
    EXPECT_TRUE(files->isDirectoryExist(nested));

    // A folder that cannot be made yet is tried again on the next call.
    const std::string blocked = dir.path() + "blocker/w/";
    writeFile(dir.path() + "blocker", "a file where the folder should be");
    files->setWritablePath(blocked);
    // The path is returned even though its folder could not be made, so the return value does not
    // tell success.
    EXPECT_EQ(files->getWritablePath(), blocked);
    EXPECT_FALSE(files->isDirectoryExist(blocked));
    ASSERT_TRUE(files->removeFile(dir.path() + "blocker"));
    // No set comes between the two calls: the failed attempt must not have been remembered as
    // done.
    EXPECT_EQ(files->getWritablePath(), blocked);
    EXPECT_TRUE(files->isDirectoryExist(blocked));

    files->setWritablePath(saved);
}

TEST_F(FileUtilsTest, AtomicWriteReplacesWholeOrKeepsTheOldFile) {
    const std::string path = dir.path() + "list.json";
    // New file, then a replacement; no temporary file is left beside it.
    ASSERT_TRUE(files->writeFileAtomically("old text", path));
    EXPECT_EQ(files->getStringFromFile(path), "old text");
    ASSERT_TRUE(files->writeFileAtomically(std::string(100000, 'n'), path));
    EXPECT_EQ(files->getStringFromFile(path), std::string(100000, 'n'));
    EXPECT_EQ(files->getFileSize(path + ".tmp"), -1);
    ASSERT_TRUE(files->writeFileAtomically("", path));
    EXPECT_EQ(files->getFileSize(path), 0);

    // A temporary file that cannot be made (a folder in its place) keeps the old text.
    ASSERT_TRUE(files->writeFileAtomically("kept", path));
    // Relies on the temporary file being named after the target plus ".tmp"; this has to change
    // together with that name.
    ASSERT_TRUE(files->createDirectory(path + ".tmp"));
    EXPECT_FALSE(files->writeFileAtomically("lost", path));
    EXPECT_EQ(files->getStringFromFile(path), "kept");
    // A final name that cannot be replaced (a folder) fails and removes the temporary file.
    ASSERT_TRUE(files->createDirectory(dir.path() + "folder/inside"));
    EXPECT_FALSE(files->writeFileAtomically("x", dir.path() + "folder"));
    EXPECT_EQ(files->getFileSize(dir.path() + "folder.tmp"), -1);
    EXPECT_TRUE(files->isDirectoryExist(dir.path() + "folder/inside"));
    EXPECT_FALSE(files->writeFileAtomically("x", ""));
    EXPECT_FALSE(files->writeFileAtomically("x", dir.path() + "no/folder/file"));
}

TEST_F(FileUtilsTest, AtomicWriteInPiecesIsWholeOrKeepsTheOldFile) {
    const std::string path = dir.path() + "pieces.json";
    ASSERT_TRUE(files->writeFileAtomically("old", path));
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        // False after some pieces were accepted must discard them: "half" never reaches the
        // target. True without any piece is a success that leaves an empty file.
        bool produced;  // what the producer answers after handing its pieces over
        bool replaced;
        std::string expected;
    } cases[] = {
        {"pieces in order", {"ab", "", std::string(70000, 'c'), "d"}, true, true, "ab" + std::string(70000, 'c') + "d"},
        {"no piece at all", {}, true, true, ""},
        {"the producer gives up", {"half"}, false, false, "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the target, since an earlier case may have replaced it.
        ASSERT_TRUE(files->writeFileAtomically("old", path));
        // A sink answering false means the piece was not taken, so the producer stops and passes
        // the failure on.
        const auto produce = [&c](const engine::FileUtils::Sink& sink) {
            for (const std::string& piece : c.pieces)
                if (!sink(piece)) return false;
            return c.produced;
        };
        EXPECT_EQ(files->writeFileAtomically(produce, path), c.replaced);
        EXPECT_EQ(files->getStringFromFile(path), c.expected);
        EXPECT_EQ(files->getFileSize(path + ".tmp"), -1);
    }
}

}  // namespace

TEST_F(FileUtilsTest, AtomicCreateNeverReplaces) {
    const std::string path = dir.path() + "seed.db";
    EXPECT_TRUE(files->createFileAtomically("first", path));
    EXPECT_FALSE(files->createFileAtomically("second", path));
    EXPECT_EQ(files->getStringFromFile(path), "first");
    EXPECT_EQ(files->getFileSize(path + ".tmp"), -1);
    // Not even through a dangling link.
    ASSERT_EQ(::symlink((dir.path() + "nowhere").c_str(), (dir.path() + "link.db").c_str()), 0);
    // The link's target does not exist, so a check that follows links would find the name free.
    // The link itself must count as taken, and nothing may be created at its target.
    EXPECT_FALSE(files->createFileAtomically("x", dir.path() + "link.db"));
    EXPECT_EQ(files->getFileSize(dir.path() + "nowhere"), -1);
}
