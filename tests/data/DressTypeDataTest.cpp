/*
 * Loads JSON texts of dress types into a DressTypeData and checks the map it hands out, the lines
 * it logs and the XmlData rows it announces for the icons. The map can be read as soon as a load
 * returns, but the rows appear only once a frame has been stepped or commitRecords has run, so a
 * test that reads cells does that first. Loads on one object add up: a known fid is overwritten, a
 * new one is added, and a refused text changes nothing.
 */
#include <gtest/gtest.h>

#include "DataTestFixture.h"
#include "src/data/DressTypeData.h"
#include "tests/support/ReplyTexts.h"

namespace {

class DressTypeDataTest : public DataTestFixture {
protected:
    // gtest builds a new fixture object for each test, so the map sizes below count only what the
    // test itself has loaded.
    DressTypeData types;
};

TEST_F(DressTypeDataTest, EveryMemberIsReadAndTheRecordKeysFollowTheFid) {
    ASSERT_TRUE(types.loadDressTypeDataHttpStr(replytexts::typeList({replytexts::type(7)})));
    std::map<int, DressTypeNetData> map = types.getDressTypeMap();
    ASSERT_EQ(map.size(), 1u);
    // operator[] would insert a zeroed entry if key 7 were missing; the fid check that follows
    // would then fail with 0 instead of 7.
    const DressTypeNetData& t = map[7];
    EXPECT_EQ(t.fid, 7);
    EXPECT_EQ(t.findex, 93);
    EXPECT_EQ(t.fname, "type 7");
    EXPECT_EQ(t.fdesc, "about type 7");
    EXPECT_EQ(t.icon, "/icon/type/7.png");
    EXPECT_EQ(t.iconPath, "/icon/type/");
    EXPECT_EQ(t.lightIcon, "/icon/type/7_on.png");
    EXPECT_EQ(t.fidIcon, "fidIcon7");
    EXPECT_EQ(t.fidLightIcon, "fidLightIcon7");
}

TEST_F(DressTypeDataTest, BothIconsAreAnnouncedWithTheirPathAsVersion) {
    ASSERT_TRUE(types.loadDressTypeDataHttpStr(replytexts::typeList({replytexts::type(7), replytexts::type(-2)})));
    EXPECT_EQ(count("XmlData"), 0) << "committed before the frame ended";
    testsupport::stepFrames(1);
    // Two types with two icons each make four rows. The fid goes into the row key as it is, sign
    // included, so type -2 owns fidIcon-2.
    EXPECT_EQ(count("XmlData"), 4);
    EXPECT_EQ(pictureCell("fidIcon7", "MD5"), "/icon/type/7.png");
    EXPECT_EQ(pictureCell("fidIcon7", "resURL"), std::string(kPrefix) + "/icon/type/7.png");
    EXPECT_EQ(pictureCell("fidLightIcon7", "MD5"), "/icon/type/7_on.png");
    EXPECT_EQ(pictureCell("fidLightIcon7", "resURL"), std::string(kPrefix) + "/icon/type/7_on.png");
    EXPECT_EQ(pictureCell("fidIcon-2", "MD5"), "/icon/type/-2.png");
    // A new path for the same type is a new version: the icon is due for a new download.
    replytexts::Type moved = replytexts::type(7);
    moved.icon = "/icon/v2/7.png";
    ASSERT_TRUE(types.loadDressTypeDataHttpStr(replytexts::typeList({moved})));
    commitRecords();
    EXPECT_EQ(pictureCell("fidIcon7", "MD5"), "/icon/v2/7.png");
    EXPECT_EQ(pictureCell("fidIcon7", "isLatest"), "1");
    // Still four rows: the moved icon overwrote the row fidIcon7 instead of adding a second one.
    EXPECT_EQ(count("XmlData"), 4);
}

TEST_F(DressTypeDataTest, TwoTypesWithOneFidLeaveTheLaterBothAnnounced) {
    // Both types share the row key fidIcon3, so the order in the reply decides which path is left
    // in the row as well as which entry is left in the map.
    replytexts::Type first = replytexts::type(3), second = replytexts::type(3);
    second.fname = "later";
    second.icon = "/icon/later/3.png";
    ASSERT_TRUE(types.loadDressTypeDataHttpStr(replytexts::typeList({first, second})));
    EXPECT_EQ(types.getDressTypeMap().size(), 1u);
    EXPECT_EQ(types.getDressTypeMap()[3].fname, "later");
    commitRecords();
    EXPECT_EQ(pictureCell("fidIcon3", "MD5"), "/icon/later/3.png");
}

TEST_F(DressTypeDataTest, TypesAreHandedOutInAscendingFidAndOnlyGrow) {
    ASSERT_TRUE(types.loadDressTypeDataHttpStr(
        replytexts::typeList({replytexts::type(9), replytexts::type(1), replytexts::type(5)})));
    ASSERT_TRUE(types.loadDressTypeDataHttpStr(replytexts::typeList({replytexts::type(3)})));
    std::vector<int> order;
    // The loads bring 9, 1, 5 and then 3. The order comes from the map's keys, not from the
    // replies, and the second load adds to the first.
    for (const auto& entry : types.getDressTypeMap()) order.push_back(entry.second.fid);
    EXPECT_EQ(order, (std::vector<int>{1, 3, 5, 9}));
    // An empty list succeeds and changes nothing.
    ASSERT_TRUE(types.loadDressTypeDataHttpStr("{\"list\":[]}"));
    EXPECT_EQ(types.getDressTypeMap().size(), 4u);
}

TEST_F(DressTypeDataTest, RefusalsLeaveTheMapAsItWas) {
    ASSERT_TRUE(types.loadDressTypeDataHttpStr(replytexts::typeList({replytexts::type(1)})));
    struct Case {
        std::string text;
        bool parseError;
    } cases[] = {
        {"", true},
        {"{\"list\":[", true},
        {"{\"list\":[]}]", true},
        {"[]", false},
        {"7", false},
        {"{}", false},
        {"{\"list\":{}}", false},
        {"{\"list\":\"a\"}", false},
        {"{\"List\":[]}", false},
    };
    // Text that does not parse logs one line; JSON of the wrong shape is refused silently. The key
    // is case-sensitive, so "List" counts as missing.
    for (const Case& c : cases) {
        log.clear();
        EXPECT_FALSE(types.loadDressTypeDataHttpStr(c.text)) << c.text;
        std::vector<std::string> expected;
        if (c.parseError) expected.push_back("jsonToData has error : " + plainParseMessage(c.text));
        EXPECT_EQ(logged(), expected) << c.text;
        EXPECT_EQ(types.getDressTypeMap().size(), 1u) << c.text;
    }
}

TEST_F(DressTypeDataTest, WrongMemberTypesReadAsAbsentAndNonObjectsAreSkipped) {
    ASSERT_TRUE(types.loadDressTypeDataHttpStr(
        "{\"list\":[5,[],{\"fid\":\"4\",\"fname\":4,\"icon\":null,\"findex\":2.9},{\"fid\":6.5,\"findex\":{}}]}"));
    std::map<int, DressTypeNetData> map = types.getDressTypeMap();
    // The 5 and the [] are skipped. The text "4" is no number, so that element gets fid 0, and 6.5
    // is cut to 6, which leaves the keys 0 and 6.
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map[0].findex, 2);
    EXPECT_EQ(map[0].fname, "");
    EXPECT_EQ(map[0].icon, "");
    EXPECT_EQ(map[0].fidIcon, "fidIcon0");
    EXPECT_EQ(map[6].findex, 0);
    const std::vector<std::string> lines = logged();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "dress type list: an element is not an object, skipped"), 2);
}

}  // namespace
