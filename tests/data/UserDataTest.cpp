/*
 * Loads the shows and the user info of one UserData from JSON texts and checks the two maps behind
 * it: the dresses owned, keyed by pid, and the outfit, which gives the pid worn for each fid. A
 * shows reply adds to the first map but starts the types 1 to 9 of the second afresh, while
 * choices made by hand for other types survive. The outfit is then handed to an avatar as decimal
 * texts. The last test covers UserDataList, which knows the own user id before any record exists.
 */
#include <gtest/gtest.h>

#include "DataTestFixture.h"
#include "src/avatar/BaseArmature.h"
#include "src/data/UserData.h"
#include "src/data/UserDataList.h"
#include "tests/support/ReplyTexts.h"

namespace {

using replytexts::Show;

// The uid matches the id of the fixture's user. Tests that need another value set it on the
// returned copy.
Show worn(int pid, int fid) {
    Show s;
    s.pid = pid;
    s.fid = fid;
    s.isShow = 1;
    s.uid = 9;
    return s;
}
Show owned(int pid, int fid) {
    Show s = worn(pid, fid);
    s.isShow = 0;
    return s;
}

// The outfit before anything is worn: the types 1 to 9 are present with 0, which stands for no
// dress. Types above 9 are not part of it.
std::map<int, int> freshOutfit() {
    std::map<int, int> m;
    for (int fid = 1; fid <= 9; ++fid) m[fid] = 0;
    return m;
}

class UserDataTest : public DataTestFixture {
protected:
    UserData user{9};
};

TEST_F(UserDataTest, FreshRecordWearsNothingOfTheNineTypes) {
    EXPECT_EQ(user.getUserId(), 9);
    EXPECT_EQ(user.getArmatureSkinMap(), freshOutfit());
    EXPECT_TRUE(user.getUserShowMap().empty());
    EXPECT_EQ(user.getSex(), "");
}

TEST_F(UserDataTest, WornDressesMakeTheOutfitTheLaterOfOneTypeWinning) {
    ASSERT_TRUE(user.loadUserShowsHttpStr(
        replytexts::userShows({worn(301, 3), owned(101, 1), worn(302, 3), worn(1001, 10), worn(801, 8)})));
    // 302 comes after 301 and wins type 3. 101 is owned but not worn, so type 1 stays 0, and 1001
    // belongs to type 10, outside the nine.
    std::map<int, int> outfit = freshOutfit();
    outfit[3] = 302;
    outfit[8] = 801;
    EXPECT_EQ(user.getArmatureSkinMap(), outfit);
    EXPECT_EQ(user.getUserShowMap().size(), 5u);
    // A worn background is owned and worn, but not by the avatar.
    EXPECT_TRUE(user.isDressSkin(1001));
    EXPECT_EQ(user.getArmatureSkinMap().count(10), 0u);
    EXPECT_TRUE(user.isHadSkin(101));
    EXPECT_FALSE(user.isDressSkin(101));
    EXPECT_FALSE(user.isHadSkin(555));
    EXPECT_FALSE(user.isDressSkin(555));
    // One line per show in the order of the reply, for worn and unworn dresses alike.
    EXPECT_EQ(logged(),
              (std::vector<std::string>{"fid 3 pid 301 isShow 1", "fid 1 pid 101 isShow 0", "fid 3 pid 302 isShow 1",
                                        "fid 10 pid 1001 isShow 1", "fid 8 pid 801 isShow 1"}));
}

TEST_F(UserDataTest, EveryShowsParseStartsTheOutfitAfreshAndOwnedDressesOnlyGrow) {
    ASSERT_TRUE(user.loadUserShowsHttpStr(replytexts::userShows({worn(301, 3), worn(101, 1)})));
    // One choice outside the nine types and one inside, to tell apart what the next parse clears
    // and what it keeps.
    user.setArmatureSkin(12, 5);
    user.setArmatureSkin(2, 201);
    // 301 is dropped from the later reply and 101 is no longer worn.
    ASSERT_TRUE(user.loadUserShowsHttpStr(replytexts::userShows({owned(101, 1)})));
    // The second parse puts the types 1, 2 and 3 back to 0, so 101, 201 and 301 leave the outfit.
    // Type 12 is not among the nine and keeps its 5.
    std::map<int, int> outfit = freshOutfit();
    outfit[12] = 5;
    EXPECT_EQ(user.getArmatureSkinMap(), outfit);
    EXPECT_TRUE(user.isHadSkin(301));
    EXPECT_TRUE(user.isDressSkin(301)) << "a dress missing from a later reply keeps its last values";
    EXPECT_FALSE(user.isDressSkin(101));
}

TEST_F(UserDataTest, EveryMemberOfAShowIsRead) {
    Show s = worn(42, 4);
    s.charm = 8;
    s.isForever = 0;
    s.uid = 77;
    s.hasEtime = true;
    s.year = 124;
    s.month = 2;
    s.date = 29;
    s.day = 4;
    s.hours = 23;
    s.minutes = 59;
    s.seconds = 58;
    s.time = 1709251198000.0;
    s.timezoneOffset = -480;
    Show plain = owned(43, 5);
    ASSERT_TRUE(user.loadUserShowsHttpStr(replytexts::userShows({s, plain})));
    std::map<int, MKUserShow> shows = user.getUserShowMap();
    const MKUserShow& r = shows[42];
    EXPECT_EQ(r.charm, 8);
    EXPECT_EQ(r.fid, 4);
    EXPECT_EQ(r.isForever, 0);
    EXPECT_EQ(r.isShow, 1);
    EXPECT_EQ(r.pid, 42);
    EXPECT_EQ(r.uid, 77);
    EXPECT_EQ(r.etime.year, 124);
    EXPECT_EQ(r.etime.month, 2);
    EXPECT_EQ(r.etime.date, 29);
    EXPECT_EQ(r.etime.day, 4);
    EXPECT_EQ(r.etime.hours, 23);
    EXPECT_EQ(r.etime.minutes, 59);
    EXPECT_EQ(r.etime.seconds, 58);
    // The time is kept as a double because a value such as 1709251198000 does not fit into a
    // 32-bit int.
    EXPECT_DOUBLE_EQ(r.etime.time, 1709251198000.0);
    EXPECT_EQ(r.etime.timezoneOffset, -480);
    // The second show was sent without an end time, so its fields must be zero and not carry over
    // those of the show before it.
    const MKNetTime& none = shows[43].etime;
    EXPECT_EQ(none.year + none.month + none.date + none.hours + none.timezoneOffset, 0);
    EXPECT_EQ(none.time, 0.0);
}

TEST_F(UserDataTest, ShowsRefusalsLeaveBothMapsUnchanged) {
    ASSERT_TRUE(user.loadUserShowsHttpStr(replytexts::userShows({worn(301, 3)})));
    // A choice made by hand beside the loaded one. A loader that cleared the outfit before it had
    // checked the reply would lose both, and the checks in the loop would show it.
    user.setArmatureSkin(2, 201);
    struct Case {
        std::string text;
        bool parseError;
    } cases[] = {
        {"", true},    {"{\"userShows\":[", true},    {"{\"userShows\":[]}x", true},   {"[]", false}, {"false", false},
        {"{}", false}, {"{\"userShows\":{}}", false}, {"{\"userShows\":\"\"}", false},
    };
    // The first three texts do not parse, the third because of the x after the end, and log one
    // line each. The others are valid JSON without a userShows list and log nothing.
    for (const Case& c : cases) {
        log.clear();
        EXPECT_FALSE(user.loadUserShowsHttpStr(c.text)) << c.text;
        std::vector<std::string> expected;
        if (c.parseError) expected.push_back("jsonToData has error : " + plainParseMessage(c.text));
        EXPECT_EQ(logged(), expected) << c.text;
        EXPECT_EQ(user.getArmatureSkinMap()[2], 201) << c.text;
        EXPECT_EQ(user.getArmatureSkinMap()[3], 301) << c.text;
        EXPECT_EQ(user.getUserShowMap().size(), 1u) << c.text;
    }
}

TEST_F(UserDataTest, ShowsWithWrongMemberTypesReadAsAbsent) {
    ASSERT_TRUE(user.loadUserShowsHttpStr(
        "{\"userShows\":[7,{\"pid\":\"5\",\"fid\":3,\"isShow\":1},{\"pid\":6,\"fid\":2,\"isShow\":true,"
        "\"etime\":[1]},{\"pid\":7,\"fid\":4,\"isShow\":1.0,\"etime\":{\"year\":\"x\",\"time\":\"y\",\"month\":3}}]}"));
    std::map<int, MKUserShow> shows = user.getUserShowMap();
    // The 7 is skipped; the other three are entered under the keys 0, 6 and 7, because the pid "5"
    // is a text and not a number.
    ASSERT_EQ(shows.size(), 3u);
    // A pid that is not a number reads as 0: dress 0 worn for type 3 is no dress at all.
    EXPECT_EQ(user.getArmatureSkinMap()[3], 0);
    // true is not a number, so isShow reads as 0 and dress 6 is not worn. The list given as its
    // end time counts as no end time.
    EXPECT_EQ(shows[6].isShow, 0);
    EXPECT_EQ(shows[6].etime.year, 0);
    // 1.0 counts as 1, so dress 7 is worn. In its end time the bad year reads as 0 without
    // spoiling the month beside it.
    EXPECT_EQ(user.getArmatureSkinMap()[4], 7);
    EXPECT_EQ(shows[7].etime.month, 3);
    EXPECT_EQ(shows[7].etime.year, 0);
}

TEST_F(UserDataTest, UserInfoIsReadWithTheDiamondsTruncated) {
    // The fraction is dropped toward zero, so -12.9 gives -12. 1e12 does not fit into an int and
    // gives 0 instead of the nearest limit. Sex 0 is "girl" and the other values tried, -1 among
    // them, are "boy".
    struct Case {
        int sex;
        double diamond;
        int storedDiamond;
        std::string sexText;
    } cases[] = {
        {0, 12.9, 12, "girl"}, {1, -12.9, -12, "boy"}, {2, 20.5, 20, "boy"}, {-1, 1e12, 0, "boy"}, {0, 0, 0, "girl"},
    };
    for (const Case& c : cases) {
        // A new record for each case, so that no value of the case before can make a check pass.
        UserData fresh(1);
        ASSERT_TRUE(fresh.loadUserDataHttpStr(replytexts::userInfo(c.sex, c.diamond, 100, 3, 120, 15, 4)));
        MKUserData d = fresh.getUserData();
        EXPECT_EQ(d.diamond, c.storedDiamond) << c.diamond;
        EXPECT_EQ(d.sex, c.sex);
        EXPECT_EQ(fresh.getSex(), c.sexText) << c.sex;
        EXPECT_EQ(d.sexText, c.sexText);
        EXPECT_EQ(d.gold, 100);
        EXPECT_EQ(d.lollipop, 3);
        EXPECT_EQ(d.maxfatigue, 120);
        EXPECT_EQ(d.charm, 15);
        EXPECT_EQ(d.showCharm, 4);
    }
}

TEST_F(UserDataTest, UserInfoRefusalsLeaveTheNumbersUnchanged) {
    // Leaves gold 9, diamond 5 (from 5.5) and "boy" as the state that the refusals below must not
    // touch.
    ASSERT_TRUE(user.loadUserDataHttpStr(replytexts::userInfo(1, 5.5, 9)));
    struct Case {
        std::string text;
        bool parseError;
    } cases[] = {
        {"", true},    {"{\"user\":{", true},    {"[]", false},
        {"{}", false}, {"{\"user\":[]}", false}, {"{\"user\":\"boy\"}", false},
    };
    for (const Case& c : cases) {
        log.clear();
        EXPECT_FALSE(user.loadUserDataHttpStr(c.text)) << c.text;
        std::vector<std::string> expected;
        if (c.parseError) expected.push_back("jsonToData has error : " + plainParseMessage(c.text));
        EXPECT_EQ(logged(), expected) << c.text;
        EXPECT_EQ(user.getUserData().gold, 9) << c.text;
        EXPECT_EQ(user.getUserData().diamond, 5) << c.text;
        EXPECT_EQ(user.getSex(), "boy") << c.text;
    }
    // Members of the wrong type read as 0 in an otherwise good reply.
    ASSERT_TRUE(user.loadUserDataHttpStr("{\"user\":{\"gold\":\"9\",\"diamond\":null,\"sex\":[]}}"));
    // The 9 here was sent as a text, and the gold stored earlier was also 9: a member that cannot
    // be read overwrites the old value with 0 instead of keeping it.
    EXPECT_EQ(user.getUserData().gold, 0);
    EXPECT_EQ(user.getUserData().diamond, 0);
    EXPECT_EQ(user.getSex(), "girl");
}

TEST_F(UserDataTest, SkinQueriesAndTryOns) {
    EXPECT_TRUE(user.isSkinIdInFid(0, 12));
    // The question itself has entered type 12 with 0. A caller that only asks about an unknown
    // type therefore makes the outfit grow.
    EXPECT_EQ(user.getArmatureSkinMap().count(12), 1u);
    EXPECT_EQ(user.getArmatureSkinMap()[12], 0);
    EXPECT_FALSE(user.isSkinIdInFid(5, 13));
    EXPECT_EQ(user.getArmatureSkinMap()[13], 0);
    user.setArmatureSkin(3, 301);
    user.setArmatureSkin(20, 2001);
    EXPECT_TRUE(user.isSkinIdInFid(301, 3));
    EXPECT_FALSE(user.isSkinIdInFid(0, 3));
    // Puts the types 1 to 9 back to 0. Type 20 lies outside them, so its dress stays.
    user.initArmatureSkin();
    EXPECT_TRUE(user.isSkinIdInFid(0, 3));
    EXPECT_TRUE(user.isSkinIdInFid(2001, 20));
}

TEST_F(UserDataTest, ArmatureSkinDressesTheAvatarWithEveryTypeAsDecimalTexts) {
    // A real avatar (autoreleased at the next frame), never put on a stage: nothing but the
    // user's record dresses it.
    BaseArmature* avatar = BaseArmature::create("girl");
    user.updateArmatureSkin(avatar);
    std::map<std::string, std::string> expected;
    // Nothing has been loaded yet, so the avatar gets the nine types with the text "0", not an
    // empty map.
    for (int fid = 1; fid <= 9; ++fid) expected[std::to_string(fid)] = "0";
    EXPECT_EQ(avatar->getSkinData(), expected);

    // Dresses the records do not know answer at once with nothing to wear; the choice stands.
    user.setArmatureSkin(3, 301);
    // Type 12 is outside the nine and the pid is negative; both are passed on as they are, the pid
    // as "-4".
    user.setArmatureSkin(12, -4);
    user.updateArmatureSkin(avatar);
    expected["3"] = "301";
    expected["12"] = "-4";
    EXPECT_EQ(avatar->getSkinData(), expected);
    EXPECT_EQ(avatar->getSkinData(), user.getArmatureSkinData());

    // No avatar: nothing to dress, nothing happens.
    user.updateArmatureSkin(nullptr);
}

TEST(UserDataListTest, RecordsAreNullUntilRequestedAndTheOwnIdComesFromTheSettings) {
    // The settings are shared by the whole process and this test has no fixture, so the old id is
    // put back by hand at the end. The checks are EXPECT and not ASSERT, which would return before
    // that line on a failure.
    int saved = MKSettings::current().myUserId;
    MKSettings::current().myUserId = 777;
    UserDataList list;
    EXPECT_EQ(list.getMyUserId(), 777);
    // Knowing the own id does not create a record: both ways of asking for it give null.
    EXPECT_EQ(list.getUserData(777), nullptr);
    EXPECT_EQ(list.getMyUserData(), nullptr);
    list.setMyUserId(5);
    EXPECT_EQ(list.getMyUserId(), 5);
    MKSettings::current().myUserId = saved;
}

}  // namespace
