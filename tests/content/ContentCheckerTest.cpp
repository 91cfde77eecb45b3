/*
 * Tests the content checker by damaging copies of the generated content and comparing its report
 * with the expected line. A table supplies the damage and the text to look for, and one
 * parameterized test copies the content, breaks it and checks it. Further tests drive the
 * generator command itself: its exit status when checking, identical output from two runs, and a
 * catalogue scaled to a given size. The generated content is only copied from, so the tests do not
 * disturb each other.
 */
#include <functional>

#include "content/ContentChecker.h"
#include "src/net/MD5.h"
#include "tests/content/ContentTestEnv.h"

using namespace contenttest;

namespace {

namespace fs = std::filesystem;

// Each case breaks one thing in a copy of the generated content (or in one dress package) and
// expects exactly one problem line saying so.
struct BrokenCase {
    // It also becomes the test's name once other characters turn into '_', so two cases must still
    // differ after that change.
    const char* name;
    bool packageOnly;  // check the one package 101.zip instead of the whole content
    // The root ends in a slash. With packageOnly it holds just 101.zip, otherwise the "app" and
    // "server" folders.
    std::function<void(const std::string& root)> breakIt;
    const char* expected;  // part of the one line
};

// Rewrites package 101 (or any archive) with one entry changed, added or removed.
void rewriteZip(const std::string& path, const std::function<void(std::map<std::string, std::string>&)>& change) {
    // Works on the unpacked entries in memory and then writes the archive anew over the old path.
    // The ASSERT leaves only this function, so a caller carries on after a failed write, with the
    // test marked as failed.
    auto entries = zipEntries(path);
    change(entries);
    content::ZipWriter zip;
    for (const auto& [name, bytes] : entries) zip.add(name, bytes);
    ASSERT_TRUE(zip.write(path));
}

// Changes the first match only. If the text is not there, replaced() fails the test, so a change
// in the generator's formatting cannot turn a case into a check of intact content.
void editFile(const std::string& path, const std::string& from, const std::string& to) {
    writeFile(path, replaced(readFile(path), from, to));
}

const BrokenCase kCases[] = {
    {"missing frame", true,
     [](const std::string& root) {
         rewriteZip(root + "101.zip", [](auto& e) {
             e["101/skin.xml"] = replaced(e["101/skin.xml"], "d101_hair_back.png", "d101_tail.png");
         });
     },
     "frame 'd101_tail.png' is not in its atlas 'item.plist'"},
    {"unknown bone", true,
     [](const std::string& root) {
         rewriteZip(root + "101.zip", [](auto& e) {
             e["101/skin.xml"] = replaced(e["101/skin.xml"], "boneName=\"hair_back\"", "boneName=\"tail\"");
         });
     },
     "bone 'tail' is not in bone.xml"},
    {"entry outside its pid folder", true,
     [](const std::string& root) { rewriteZip(root + "101.zip", [](auto& e) { e["102/stray.png"] = "x"; }); },
     "entry '102/stray.png' lies outside its folder '101/'"},
    {"wrong parameter count", false,
     [](const std::string& root) {
         // Drops the 0.5 from the front of the moveBy's parameters, which leaves two of the three.
         // The text must match the generated file down to its line breaks and indentation.
         editFile(root + "app/AnimatonData/animationconfig/chat_swap.xml",
                  "<parameter par=\"0.5\"/>\n            <parameter par=\"-40\"/>", "<parameter par=\"-40\"/>");
     },
     "item 9 ('moveBy') has 2 parameters, needs 3"},
    {"action cycle", false,
     [](const std::string& root) {
         // Item 4 becomes a sequence that names item 3 as its member. Item 3 already leads to item
         // 4, which closes the loop 3 -> 4 -> 3.
         editFile(root + "app/AnimatonData/animationconfig/chat_spin.xml",
                  "<item id=\"4\" type=\"scaleBy\" name=\"grow\">\n            <parameter par=\"0.5\"/>\n"
                  "            <parameter par=\"1.2\"/>\n            <parameter par=\"1.2\"/>",
                  "<item id=\"4\" type=\"sequenceAction\" name=\"grow\">\n            <parameter par=\"3\"/>");
     },
     "action cycle 3 -> 4 -> 3"},
    {"wrong MD5", false,
     [](const std::string& root) {
         // The digest is changed in the catalogue and not in the archive, so the package stays
         // well formed and the mismatch is the one problem to report.
         const std::string md5 = MD5(readFile(root + "server/comm/res/101.zip")).toString();
         editFile(root + "server/catalogue.json", md5, MD5(std::string("other")).toString());
     },
     "is not the catalogue's"},
    {"time-limited dress without days", false,
     [](const std::string& root) {
         // The first match belongs to dress 101, as the expected line says. Only "forever"
         // changes; "vtime" stays 0, so the two fields contradict each other.
         editFile(root + "server/catalogue.json", "\"forever\": 0,\n            \"vtime\": 0,",
                  "\"forever\": 1,\n            \"vtime\": 0,");
     },
     "dress 101: time-limited (\"forever\" 1) but lasting 0 days"},
    {"dress without time limit that names days", false,
     [](const std::string& root) {
         editFile(root + "server/catalogue.json", "\"forever\": 1,\n            \"vtime\": 7,",
                  "\"forever\": 0,\n            \"vtime\": 7,");
     },
     "without time limit (\"forever\" 0) but lasting 7 days"},
    {"layout node of the wrong kind", false,
     [](const std::string& root) {
         editFile(root + "app/csb/ZoneScene/ZoneScene.csb", "\"type\": \"ListView\"", "\"type\": \"ScrollView\"");
     },
     "node 'NodeScroll/ListBtn' is a ScrollView, the scenes use it as a ListView"},
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class ContentCheckerTest : public testing::TestWithParam<BrokenCase> {};

// Copies just what the case needs, applies the damage and checks the copy. Exactly one line is
// required, so a single fault that sets off follow-up messages fails as well.
TEST_P(ContentCheckerTest, OneLinePerProblem) {
    const BrokenCase& c = GetParam();
    testsupport::TempDir dir;
    std::string target;
    if (c.packageOnly) {
        fs::copy_file(server() + "comm/res/101.zip", dir.path() + "101.zip");
        target = dir.path() + "101.zip";
        // The intact package passes before it is broken.
        EXPECT_TRUE(content::ContentChecker::check(target).empty());
    } else {
        fs::copy(generated() + "app", dir.path() + "app", fs::copy_options::recursive);
        fs::copy(generated() + "server", dir.path() + "server", fs::copy_options::recursive);
        target = dir.path();
    }
    c.breakIt(dir.path());
    const std::vector<std::string> lines = content::ContentChecker::check(target);
    // Has to be an ASSERT, because lines[0] is read next and would not exist in an empty report.
    ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
    EXPECT_NE(lines[0].find(c.expected), std::string::npos) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(Broken, ContentCheckerTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<BrokenCase>& info) {
                             std::string name;
                             // GoogleTest test names may not hold spaces or dashes: "missing
                             // frame" becomes "missing_frame", "time-limited dress without days"
                             // becomes "time_limited_dress_without_days".
                             for (const char* p = info.param.name; *p; ++p) name += std::isalnum(*p) ? *p : '_';
                             return name;
                         });

// The command prints the lines and fails; on intact content it succeeds.
TEST(ContentCheckerCommand, ExitStatusAndLines) {
    std::string output;
    EXPECT_EQ(run(generator() + " check " + generated(), &output), 0) << output;
    testsupport::TempDir dir;
    fs::copy_file(server() + "comm/res/201.zip", dir.path() + "201.zip");
    rewriteZip(dir.path() + "201.zip", [](auto& e) { e.erase("201/item.plist"); });
    EXPECT_EQ(run(generator() + " check " + dir.path() + "201.zip", &output), 1);
    EXPECT_NE(output.find("201.zip:201/skin.xml: its atlas 'item.plist' is missing"), std::string::npos) << output;
    // A path that does not exist also ends with status 1, like content with problems.
    EXPECT_EQ(run(generator() + " check " + dir.path() + "nothing"), 1);
}

// Two runs write the same files byte for byte.
TEST(ContentGeneration, IsDeterministic) {
    testsupport::TempDir first, second;
    ASSERT_EQ(run(generator() + " generate " + first.path()), 0);
    ASSERT_EQ(run(generator() + " generate " + second.path()), 0);
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(first.path()))
        if (entry.is_regular_file()) files.push_back(entry.path().string().substr(first.path().size()));
    // The lower bound keeps two runs that wrote next to nothing from passing as equal.
    EXPECT_GT(files.size(), 250u);
    for (const std::string& f : files) EXPECT_EQ(readFile(first.path() + f), readFile(second.path() + f)) << f;
    // The loop above follows the first run's list, so it would miss a file that only the second
    // run wrote; the count catches that.
    size_t count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(second.path())) count += entry.is_regular_file();
    EXPECT_EQ(count, files.size());
}

// A synthetic catalogue of N dresses, for the benchmarks, is content the checker accepts.
TEST(ContentGeneration, ScaledCatalogue) {
    testsupport::TempDir dir;
    ASSERT_EQ(run(generator() + " generate " + dir.path() + " --scale 40"), 0);
    const std::string catalogue = readFile(dir.path() + "server/catalogue.json");
    size_t dresses = 0;
    // Counts dresses by their "resUrl" key, which stands once in each. The search resumes one
    // character past the last match, so it always moves on.
    for (size_t at = catalogue.find("\"resUrl\""); at != std::string::npos; at = catalogue.find("\"resUrl\"", at + 1))
        ++dresses;
    EXPECT_EQ(dresses, 40u);
    const std::vector<std::string> problems = content::ContentChecker::check(dir.path());
    EXPECT_TRUE(problems.empty()) << testing::PrintToString(problems);
}

}  // namespace
