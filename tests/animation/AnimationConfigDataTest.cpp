/*
 * Writes small XML files into a temporary folder, loads them and compares the list of ids and the
 * map of items that come out. Items are first turned into short texts, so a failed comparison can
 * be read at a glance. Refused files are checked both for the line they log and for leaving
 * nothing stored, and saved files are read back twice, with tinyxml2 alone and with the class
 * itself. The last test covers the lenient number reading on its own.
 */
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <fstream>
#include <string>
#include <vector>

#include "src/animation/AnimationConfigData.h"
#include "src/animation/DecimalText.h"
#include "tests/support/LogLines.h"
#include "tests/support/TestSupport.h"

namespace {

// Binary mode writes the line breaks as they are given. The stream is a temporary that closes at
// the end of the statement, so the file is complete before it is loaded.
void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// An item as "id type name: par|par|...", for readable comparisons.
std::string describe(const ActionParameter& p) {
    // An empty name leaves its blank in place: "7 waitTime :12ab".
    std::string text = std::to_string(p.id) + " " + p.type + " " + p.name + ":";
    // The bar goes in front of every parameter but the first, so an empty one still shows: {"",
    // "5"} becomes "|5".
    for (size_t i = 0; i < p.parameters.size(); ++i) text += (i ? "|" : "") + p.parameters[i];
    return text;
}

// Puts the map's key in front of the item's own id, so that the two drifting apart would show.
// Items come in the map's order, and the expected lists rely on that being by rising id.
std::vector<std::string> describeAll(AnimationConfigData& config) {
    std::vector<std::string> items;
    for (const auto& [id, item] : config.getActionMap()) {
        items.push_back(std::to_string(id) + "=" + describe(item));
    }
    return items;
}

struct LoadCase {
    const char* name;
    const char* xml;
    std::vector<int> ids;
    std::vector<std::string> items;
};

class AnimationConfigDataTest : public testing::Test {
protected:
    testsupport::TempDir dir;
};

// Ids are read leniently, so "12ab" is 12 and "a1" is 0, but an item's parameters stay text and
// keep their "12ab". A later item with the same id replaces the earlier one. Inside the two lists
// the element names do not matter (p, q, x, y and z are accepted); directly under the root they
// do, to the letter.
TEST_F(AnimationConfigDataTest, loadsWhatTheFileHolds) {
    const LoadCase cases[] = {
        {"empty root", "<data/>", {}, {}},
        {"root of another name, declaration", "<?xml version=\"1.0\"?><anything roleID=\"\"></anything>", {}, {}},
        {"duplicate id replaced",
         "<data><actions>"
         "<item id=\"1\" type=\"moveBy\" name=\"first\"><parameter par=\"1\"/></item>"
         "<item id=\"1\" type=\"fadeIn\" name=\"second\"><parameter par=\"2\"/></item>"
         "</actions></data>",
         {},
         {"1=1 fadeIn second:2"}},
        {"id listed twice played twice",
         "<data><mainSequnce><parameter par=\"4\"/><parameter par=\"4\"/></mainSequnce></data>",
         {4, 4},
         {}},
        {"digits then letters, letter first",
         "<data><mainSequnce><parameter par=\"12ab\"/><parameter par=\"a1\"/><parameter par=\" -3\"/></mainSequnce>"
         "<actions><item id=\"7x\" type=\"waitTime\" name=\"\"><parameter par=\"12ab\"/></item></actions></data>",
         {12, 0, -3},
         {"7=7 waitTime :12ab"}},
        {"several main sequences and action lists merged",
         "<data><mainSequnce><parameter par=\"1\"/></mainSequnce>"
         "<actions><item id=\"1\" type=\"moveBy\" name=\"a\"/></actions>"
         "<mainSequnce><p par=\"2\"/><q par=\"3\"/></mainSequnce>"
         "<actions><x id=\"2\" type=\"moveTo\" name=\"b\"><y par=\"\"/><z par=\"5\"/></x></actions></data>",
         {1, 2, 3},
         {"1=1 moveBy a:", "2=2 moveTo b:|5"}},
        {"item without its label kept, the label empty",
         "<data><mainSequnce><parameter par=\"3\"/></mainSequnce>"
         "<actions><item id=\"3\" type=\"fadeOut\"><parameter par=\"1\"/></item></actions></data>",
         {3},
         {"3=3 fadeOut :1"}},
        {"other root children ignored",
         "<data><comment par=\"9\"><item id=\"5\"/></comment><mainSequnce><parameter par=\"1\"/></mainSequnce>"
         "<extra/><mainsequnce><parameter par=\"8\"/></mainsequnce></data>",
         {1},
         {}},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.path() + "config.xml";
        writeText(path, c.xml);
        // A new object for each case, so nothing from the case before can fill in for something
        // that was not read.
        AnimationConfigData config;
        ASSERT_TRUE(config.loadConfigData(path));
        EXPECT_EQ(config.getActionIdList(), c.ids);
        EXPECT_EQ(describeAll(config), c.items);
    }
}

// One bad entry is enough to refuse the file, even when good ones came before it, as in the main
// sequence case whose first entry is valid.
TEST_F(AnimationConfigDataTest, refusesAWholeFileWithOneLineNamingIt) {
    struct RefusedCase {
        const char* name;
        const char* xml;
        const char* reason;
    };
    const RefusedCase cases[] = {
        {"not well-formed", "<data><mainSequnce></data>", "not well-formed XML: "},
        {"no root element", "<?xml version=\"1.0\"?><!-- nothing -->", "no root element"},
        {"main sequence entry without par",
         "<data><mainSequnce><parameter par=\"1\"/><parameter/></mainSequnce></data>",
         "\"parameter\" without \"par\" (line 1)"},
        {"item without id", "<data><actions><item type=\"moveBy\" name=\"\"/></actions></data>",
         "\"item\" without \"id\" (line 1)"},
        {"item without type", "<data><actions><item id=\"1\" name=\"\"/></actions></data>",
         "\"item\" without \"type\" (line 1)"},
        {"item parameter without par",
         "<data><actions>\n<item id=\"1\" type=\"moveBy\" name=\"\"><parameter/></item></actions></data>",
         "\"parameter\" without \"par\" (line 2)"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.path() + "bad.xml";
        // A good file first, so that a refusal visibly stores nothing.
        writeText(path,
                  "<data><mainSequnce><parameter par=\"1\"/></mainSequnce><actions><item id=\"1\" type=\"moveBy\" "
                  "name=\"\"/></actions></data>");
        // The same object loads the good file and then the bad one, so a refusal must also drop
        // what an earlier load had stored.
        AnimationConfigData config;
        ASSERT_TRUE(config.loadConfigData(path));
        writeText(path, c.xml);
        // Started after the good load, so the single line counted below belongs to the refusal.
        testsupport::LogCapture log;
        EXPECT_FALSE(config.loadConfigData(path));
        EXPECT_TRUE(config.getActionIdList().empty());
        EXPECT_TRUE(config.getActionMap().empty());
        // Has to stop the test on failure, because the first line is read right after.
        ASSERT_EQ(log.texts().size(), 1u);
        const std::string expected = "animation configuration " + path + " refused: " + c.reason;
        EXPECT_EQ(log.texts()[0].substr(0, expected.size()), expected);
    }
}

// Both cases give false, as a refusal does, but without the line that says "refused".
TEST_F(AnimationConfigDataTest, missingOrEmptyFileFailsWithoutALineOfItsOwn) {
    writeText(dir.path() + "empty.xml", "");
    for (const std::string& path : {dir.path() + "absent.xml", dir.path() + "empty.xml"}) {
        SCOPED_TRACE(path);
        AnimationConfigData config;
        testsupport::LogCapture log;
        EXPECT_FALSE(config.loadConfigData(path));
        EXPECT_EQ(log.count("refused"), 0u);
    }
}

// The main sequence has a meaning in its order and is written as given, 3 before 1. The items come
// from a std::map and so are written by rising id, 1 before 3.
TEST_F(AnimationConfigDataTest, savesIdsInOrderAndItemsAscending) {
    const std::string path = dir.path() + "saved.xml";
    std::map<int, ActionParameter> map;
    map[3] = ActionParameter{3, "waitTime", "pause", {"2"}};
    map[1] = ActionParameter{1, "moveBy", "walk", {"0.5", "100", "-20"}};
    AnimationConfigData writer;
    // What is saved comes from the arguments; the writer itself has loaded nothing.
    writer.saveConfigData(path, {3, 1}, map);

    // Read with the parser directly first, so that a mistake shared by saving and loading cannot
    // hide itself.
    tinyxml2::XMLDocument document;
    ASSERT_EQ(document.LoadFile(path.c_str()), tinyxml2::XML_SUCCESS);
    const tinyxml2::XMLElement* root = document.RootElement();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Name(), "data");
    // The attribute has to be there and be empty; a missing one would give null, which does not
    // equal "".
    EXPECT_STREQ(root->Attribute("roleID"), "");
    EXPECT_STREQ(root->Attribute("roleName"), "");
    std::vector<std::string> sequence, items;
    // Walks siblings of whatever name, so a stray element would end up in the list and fail the
    // comparison.
    for (const auto* e = root->FirstChildElement("mainSequnce")->FirstChildElement("parameter"); e;
         e = e->NextSiblingElement()) {
        sequence.push_back(e->Attribute("par"));
    }
    for (const auto* e = root->FirstChildElement("actions")->FirstChildElement("item"); e;
         e = e->NextSiblingElement()) {
        ASSERT_STREQ(e->Name(), "item");
        items.push_back(std::string(e->Attribute("id")) + " " + e->Attribute("type") + " " + e->Attribute("name"));
    }
    EXPECT_EQ(sequence, (std::vector<std::string>{"3", "1"}));
    EXPECT_EQ(items, (std::vector<std::string>{"1 moveBy walk", "3 waitTime pause"}));

    // Then the round trip: the parameters, which the loops above did not look at, must come back
    // as the same text.
    AnimationConfigData reader;
    ASSERT_TRUE(reader.loadConfigData(path));
    EXPECT_EQ(reader.getActionIdList(), (std::vector<int>{3, 1}));
    EXPECT_EQ(describeAll(reader), (std::vector<std::string>{"1=1 moveBy walk:0.5|100|-20", "3=3 waitTime pause:2"}));
}

// An empty configuration is a file that loads well and holds no ids, not an empty file, which
// would fail to load.
TEST_F(AnimationConfigDataTest, createsAnEmptyConfigurationAndReportsAFailedWrite) {
    AnimationConfigData config;
    const std::string path = dir.path() + "new.xml";
    EXPECT_FALSE(config.isXMLFileExist(path));
    ASSERT_TRUE(config.createConfigData(path));
    EXPECT_TRUE(config.isXMLFileExist(path));
    AnimationConfigData reader;
    EXPECT_TRUE(reader.loadConfigData(path));
    EXPECT_TRUE(reader.getActionIdList().empty());

    // Folders on the way are not created. The failed save is seen here by the file that is still
    // missing afterwards.
    EXPECT_FALSE(config.createConfigData(dir.path() + "no/such/folder/new.xml"));
    config.saveConfigData(dir.path() + "no/such/folder/new.xml", {1}, {});
    EXPECT_FALSE(config.isXMLFileExist(dir.path() + "no/such/folder/new.xml"));
    EXPECT_EQ(config.getWritePath("a/b.xml"), "a/b.xml");
}

// Reads the number a text starts with, after blanks and a sign, and ignores what follows; a text
// that does not start with one gives 0.
TEST(DecimalText, readsLeniently) {
    struct Case {
        const char* text;
        int asInt;
        float asFloat;
    };
    // The integer stops at the first character that is not a digit, so "2e2" is 2 where the float
    // is 200. Too large an integer is held at the nearest limit, but a float beyond its range,
    // "1e400", gives 0. The words inf and nan are not taken as numbers. The lowest int is written
    // as -2147483647 - 1 because 2147483648 does not fit an int before the minus is applied.
    const Case cases[] = {
        {"12ab", 12, 12},
        {"a1", 0, 0},
        {"", 0, 0},
        {"  -7", -7, -7},
        {"+3", 3, 3},
        {"1.5", 1, 1.5f},
        {"-.25", 0, -0.25f},
        {"2e2", 2, 200},
        {"inf", 0, 0},
        {"nan", 0, 0},
        {"- 4", 0, 0},
        {"99999999999", 2147483647, 99999999999.0f},
        {"-99999999999", -2147483647 - 1, -99999999999.0f},
        {"1e400", 1, 0},
        {"0x10", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DecimalText::toInt(c.text), c.asInt);
        EXPECT_FLOAT_EQ(DecimalText::toFloat(c.text), c.asFloat);
    }
    // Cuts towards zero on both sides, so -2.9 becomes -2 and not -3.
    EXPECT_EQ(DecimalText::truncateToInt(2.9f), 2);
    EXPECT_EQ(DecimalText::truncateToInt(-2.9f), -2);
    // Held at the limits of int, because in C++ a plain cast of a float that large is undefined.
    EXPECT_EQ(DecimalText::truncateToInt(1e30f), 2147483647);
    EXPECT_EQ(DecimalText::truncateToInt(-1e30f), -2147483647 - 1);
}

}  // namespace
