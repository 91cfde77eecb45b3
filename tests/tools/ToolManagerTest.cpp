/*
 * Checks string splitting, the language table, folder creation, file copies and the copying of a
 * packaged database into the writable folder. Each test gets a fresh writable folder and a fresh
 * package folder that is the sole search path: what a test puts in the package plays the shipped
 * file, and results are read back from the writable side. One test reaches ToolManager through its
 * singleton, which is reset around every test; the others that need it build one on the stack.
 * Failures are judged by return value, by what is left on disk and, in some tests, by the exact
 * log lines.
 */
#include <gtest/gtest.h>
#include <rapidjson/error/en.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/base/FileUtils.h"
#include "src/common/IDSSingleton.h"
#include "src/tools/SupportTool.h"
#include "src/tools/ToolManager.h"
#include "tests/support/LogLines.h"
#include "tests/support/TestSupport.h"

namespace {

// A missing file reads as "" just like an empty one, so a test that must tell them apart asks for
// existence as well.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Creates the parent folders too, so a test about a missing destination folder must not write
// anything there with this helper first.
void writeFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A writable path and a package folder on the search paths, both fresh.
class ToolManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        files->setWritablePath(writable.path());
        savedSearchPaths = files->getSearchPaths();
        // The package folder becomes the only search path, so a lookup cannot find a file outside
        // the test's own folder. FileUtils is shared by the whole process, hence the saved list
        // that TearDown puts back.
        files->setSearchPaths({package.path()});
        // Drops an instance left by earlier code, so that the next GetInstance constructs one
        // under the paths just set.
        IDSSingleton<ToolManager>::ResetForTests();
    }
    void TearDown() override {
        files->setSearchPaths(savedSearchPaths);
        IDSSingleton<ToolManager>::ResetForTests();
    }
    void packageLanguage(const std::string& json) { writeFile(package.path() + ToolManager::LANGUAGE_FILE, json); }

    engine::FileUtils* files = engine::FileUtils::getInstance();
    testsupport::TempDir writable, package;
    testsupport::LogCapture log;
    std::vector<std::string> savedSearchPaths;
};

TEST_F(ToolManagerTest, SplitDropsEmptyPiecesAndMatchesTheDelimiterWhole) {
    struct Case {
        std::string text, delimiter;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a,,b,", ",", {"a", "b"}},
        {"abc", ",", {"abc"}},
        {"", ",", {}},
        {",", ",", {}},
        {",,a", ",", {"a"}},
        {"1,2.5,-3", ",", {"1", "2.5", "-3"}},
        {"a::b:c::::d", "::", {"a", "b:c", "d"}},
        {"a:b", "::", {"a:b"}},
        {"abab", "ab", {}},
        {"xabyab", "ab", {"x", "y"}},
        {"a,b", "", {}},
        {"", "", {}},
        {"a", "abc", {"a"}},
        // A delimiter that overlaps itself: matched left to right, whole, the tail kept.
        {"[[[", "[[", {"["}},
        {"a[[[b", "[[", {"a", "[b"}},
        {"[[[[", "[[", {}},
        {"x[[[[[", "[[", {"x", "["}},
        {"aaa", "aa", {"a"}},
        {"abab|aba", "aba", {"b|"}},
    };
    // Delimiters are taken left to right without overlap. In "abab|aba" at "aba" the match at 0
    // leaves "b|aba", the next match cuts off "b|", and the empty tail is dropped.
    ToolManager tools;
    for (const Case& c : cases)
        EXPECT_EQ(tools.split(c.text, c.delimiter), c.pieces) << "'" << c.text << "' at '" << c.delimiter << "'";
}

TEST_F(ToolManagerTest, ConstructionMakesTheScreenFolderAndLoadsTheTable) {
    // The table must be in place before GetInstance, because the constructor loads it. The JSON
    // escape for U+82B1 has to come back as its three UTF-8 bytes, E8 8A B1.
    packageLanguage("{\"buy\":\"Buy\",\"save\":\"Save\",\"shop_str_1\":\"\\u82b1\",\"n\":3}");
    ToolManager* tools = IDSSingleton<ToolManager>::GetInstance();
    EXPECT_TRUE(std::filesystem::is_directory(writable.path() + "screen"));
    // Loaded: a change of the file is not seen any more.
    packageLanguage("{\"buy\":\"changed\"}");
    EXPECT_EQ(tools->getLanguage("buy"), "Buy");
    EXPECT_EQ(tools->getLanguage("save"), "Save");
    EXPECT_EQ(tools->getLanguage("shop_str_1"), "\xE8\x8A\xB1");
    EXPECT_EQ(tools->getLanguage("shop_str_2"), "");
    EXPECT_EQ(tools->getLanguage("n"), "") << "not a string";
    EXPECT_EQ(tools->getLanguage(""), "");
    // An unknown key, a value that is no string and an empty key all give "" silently; only a
    // failed load is logged.
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(ToolManagerTest, MissingOrBrokenTableGivesEmptyTextsAndIsTriedAgain) {
    struct Case {
        std::string file;  // "" no file
        std::string logged;
    } cases[] = {
        {"", std::string("GetParseError ") + rapidjson::GetParseError_En(rapidjson::kParseErrorDocumentEmpty) + "\n"},
        {"{\"buy\":",
         std::string("GetParseError ") + rapidjson::GetParseError_En(rapidjson::kParseErrorValueInvalid) + "\n"},
        {"[\"buy\"]", "GetParseError The language table is not an object.\n"},
        {"\"buy\"", "GetParseError The language table is not an object.\n"},
    };
    for (const Case& c : cases) {
        // Removes the good table the previous round wrote at its end; otherwise the next case
        // could find it.
        std::filesystem::remove_all(package.path() + "language");
        if (!c.file.empty()) packageLanguage(c.file);
        log.clear();
        ToolManager tools;
        EXPECT_EQ(tools.getLanguage("buy"), "") << c.file;
        // The line appears twice because the constructor tries to load and fails, and getLanguage
        // then tries again. A failed load is not remembered.
        EXPECT_EQ(shownLines(log), (std::vector<std::string>{c.logged, c.logged})) << c.file;
        // Once the table is there, the next call loads it.
        packageLanguage("{\"buy\":\"Buy\"}");
        EXPECT_EQ(tools.getLanguage("buy"), "Buy") << c.file;
        EXPECT_TRUE(tools.initLanguageJson());
    }
}

TEST_F(ToolManagerTest, CreateDirMakesOneFolderOpenToAllAndAcceptsAnExistingOne) {
    ToolManager tools;
    const std::string folder = writable.path() + "made";
    // Under this mask a plain mkdir with 0777 would give 0777 & ~077 = 0700, so the mode check
    // below shows that createDir gets past the mask.
    mode_t previous = ::umask(077);
    EXPECT_TRUE(tools.createDir(folder));
    // Puts the old mask back and returns the one in force, which must still be the 077 set above.
    mode_t during = ::umask(previous);
    EXPECT_EQ(during, 077u) << "the creation mask is restored";
    struct stat st;
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0777u);
    EXPECT_TRUE(tools.createDir(folder)) << "an existing folder";
    EXPECT_FALSE(tools.createDir(writable.path() + "missing/child")) << "one level only";
    writeFile(writable.path() + "plain", "x");
    EXPECT_FALSE(tools.createDir(writable.path() + "plain")) << "a file is no folder";
}

TEST_F(ToolManagerTest, CopyFileCopiesEveryByte) {
    ToolManager tools;
    std::string bytes(200000, '\0');
    // Since 7 is odd, i * 7 runs through all 256 byte values, zero included, so a copy that stops
    // at a zero byte or alters line ends is caught.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    writeFile(writable.path() + "from.bin", bytes);
    // The old destination is longer than the source, so a copy that did not truncate would leave a
    // tail of 'x'.
    writeFile(writable.path() + "to.bin", std::string(300000, 'x'));
    EXPECT_TRUE(tools.copyFile(writable.path() + "from.bin", writable.path() + "to.bin"));
    EXPECT_EQ(readFile(writable.path() + "to.bin"), bytes);
    writeFile(writable.path() + "empty", "");
    EXPECT_TRUE(tools.copyFile(writable.path() + "empty", writable.path() + "to.bin"));
    EXPECT_EQ(readFile(writable.path() + "to.bin"), "");
    EXPECT_FALSE(tools.copyFile(writable.path() + "missing", writable.path() + "to2.bin"));
    // A missing source must be noticed before the destination is created.
    EXPECT_FALSE(std::filesystem::exists(writable.path() + "to2.bin"));
    EXPECT_FALSE(tools.copyFile(writable.path() + "from.bin", writable.path() + "no/such/folder"));
}

TEST_F(ToolManagerTest, CopyDataBaseCopiesThePackagedFileWhereNoneIs) {
    std::string seed = "SQLite format 3";
    seed += std::string(5000, '\x01');
    writeFile(package.path() + "SkinDataBase.db", seed);
    std::filesystem::create_directories(writable.path() + "database");
    ToolManager tools;
    // The packaged file is looked up by its bare name, while the copy keeps the folder part below
    // the writable path. That folder must already exist.
    EXPECT_TRUE(tools.copyDataBase("database/SkinDataBase.db"));
    EXPECT_EQ(readFile(writable.path() + "database/SkinDataBase.db"), seed);
    EXPECT_FALSE(std::filesystem::exists(writable.path() + "database/SkinDataBase.db.tmp"));
    // A name without a folder is looked up and copied as it is.
    writeFile(package.path() + "plain.db", "abc");
    EXPECT_TRUE(tools.copyDataBase("plain.db"));
    EXPECT_EQ(readFile(writable.path() + "plain.db"), "abc");
}

TEST_F(ToolManagerTest, CopyDataBaseNeverOverwritesAnExistingCopy) {
    writeFile(package.path() + "SkinDataBase.db", "seed");
    const std::string copy = writable.path() + "database/SkinDataBase.db";
    writeFile(copy, "records downloaded since");
    ToolManager tools;
    // No language table is packaged here, so the constructor has logged its parse error; clearing
    // leaves only the copy's line to compare.
    log.clear();
    // False also means that a copy is already there, so callers cannot read it as "no database".
    EXPECT_FALSE(tools.copyDataBase("database/SkinDataBase.db"));
    EXPECT_EQ(readFile(copy), "records downloaded since");
    EXPECT_EQ(shownLines(log), std::vector<std::string>{"copy file database/SkinDataBase.db failed."});
}

TEST_F(ToolManagerTest, CopyDataBaseFailures) {
    ToolManager tools;
    struct Case {
        std::string packaged;  // "" none
        bool folder;           // the destination folder exists
    } cases[] = {{"", true}, {"seed", false}};
    for (const Case& c : cases) {
        std::filesystem::remove_all(package.path() + "SkinDataBase.db");
        std::filesystem::remove_all(writable.path() + "database");
        if (!c.packaged.empty()) writeFile(package.path() + "SkinDataBase.db", c.packaged);
        if (c.folder) std::filesystem::create_directories(writable.path() + "database");
        log.clear();
        EXPECT_FALSE(tools.copyDataBase("database/SkinDataBase.db")) << c.packaged << c.folder;
        EXPECT_EQ(shownLines(log), std::vector<std::string>{"copy file database/SkinDataBase.db failed."});
        EXPECT_FALSE(std::filesystem::exists(writable.path() + "database/SkinDataBase.db"));
    }
    // An empty packaged file copies nothing: no empty database is left to pass for the seed.
    writeFile(package.path() + "SkinDataBase.db", "");
    // The last round left no folder. With it back, the empty source is the only reason left to
    // fail.
    std::filesystem::create_directories(writable.path() + "database");
    EXPECT_FALSE(tools.copyDataBase("database/SkinDataBase.db"));
    EXPECT_FALSE(std::filesystem::exists(writable.path() + "database/SkinDataBase.db"));
}

TEST_F(ToolManagerTest, AStrToUTF8KeepsTheText) {
    // The explicit length 3 keeps the zero byte inside the text. "\xff" is not valid UTF-8 and
    // still has to pass unchanged.
    for (const std::string& text : {std::string(""), std::string("abc"), std::string("\xE8\x8A\xB1 x"),
                                    std::string("a\0b", 3), std::string("\xff")})
        EXPECT_EQ(SupportTool::AStrToUTF8(text), text);
}

}  // namespace
