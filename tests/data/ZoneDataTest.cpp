/*
 * Feeds reply texts to a ZoneData through its paged list, show info and whole list calls, then
 * checks what can be read back: records, page slots, folders, package rows, log lines and the
 * written file. The replies are mostly built from replytexts dresses, with hand-written JSON where
 * a rule has to be bent. State carries over from one call to the next within a test, and many
 * tests depend on it; the table-driven ones on single records make a new ZoneData per case
 * instead. Package rows are batched, so a test has to step a frame or call commitRecords before it
 * looks for them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "DataTestFixture.h"
#include "engine/base/FileUtils.h"
#include "src/data/ZoneData.h"
#include "tests/support/ReplyTexts.h"

namespace {

using replytexts::Dress;

// The pids run upward from firstPid, so the order in which dresses were placed can be read off a
// page: (300, 10, 3) gives 300 to 309, all of type 3.
std::vector<Dress> dressesOfType(int firstPid, int count, int fid) {
    std::vector<Dress> out;
    for (int i = 0; i < count; ++i) out.push_back(replytexts::dress(firstPid + i, fid));
    return out;
}

// The pids a page should hold when it was filled in order: (308, 2) gives 308 and 309.
std::vector<int> pidRange(int first, int count) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i) out.push_back(first + i);
    return out;
}

// Binary mode keeps the comparison with the expected text exact to the byte. A file that cannot be
// opened reads as an empty string, which is why tests that rely on an earlier file first assert
// that its text is not empty.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// GoogleTest builds a new fixture object for each test, so no dress or page passes from one test
// to another. The member is constructed before SetUp runs, so constructing a ZoneData must not
// depend on what SetUp prepares.
class ZoneDataTest : public DataTestFixture {
protected:
    ZoneData zone;
};

// --- paging ---------------------------------------------------------------------------------

TEST_F(ZoneDataTest, NewDressesOfOneTypeFillPagesOfEightInReplyOrder) {
    // Ten dresses at eight to a page: 300 to 307 fill page 0, and 308 and 309 start page 1.
    ASSERT_TRUE(zone.loadDressListHttpStr(replytexts::dressList(dressesOfType(300, 10, 3))));
    std::map<int, std::vector<int>> pages = zone.getOneTypePageData(3);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0], pidRange(300, 8));
    EXPECT_EQ(pages[1], pidRange(308, 2));
    EXPECT_EQ(zone.getDressData(307).pageIndex, 0);
    EXPECT_EQ(zone.getDressData(309).pageIndex, 1);

    // A later reply goes on where the last page stopped. Page 1 holds two dresses and has six
    // slots free, so 400 to 405 fill it and 406 opens page 2.
    ASSERT_TRUE(zone.loadDressListHttpStr(replytexts::dressList(dressesOfType(400, 7, 3))));
    pages = zone.getOneTypePageData(3);
    ASSERT_EQ(pages.size(), 3u);
    std::vector<int> page1 = pidRange(308, 2);
    for (int pid : pidRange(400, 6)) page1.push_back(pid);
    EXPECT_EQ(pages[1], page1);
    EXPECT_EQ(pages[2], std::vector<int>{406});
    EXPECT_EQ(zone.getPageData(3, 2), std::vector<int>{406});
    EXPECT_EQ(zone.getDressData(405).pageIndex, 1);
    EXPECT_EQ(zone.getDressData(406).pageIndex, 2);
}

TEST_F(ZoneDataTest, TypesArePagedApartAndUnknownPagesAreEmpty) {
    std::vector<Dress> mixed = dressesOfType(100, 3, 1);
    // The nine dresses of type 5 stand between those of type 1, and 103 comes last of all. It must
    // still follow 102 on page 0 of type 1, since a dress of another type takes no slot there.
    for (const Dress& d : dressesOfType(500, 9, 5)) mixed.push_back(d);
    mixed.push_back(replytexts::dress(103, 1));
    ASSERT_TRUE(zone.loadDressListHttpStr(replytexts::dressList(mixed)));
    EXPECT_EQ(zone.getPageData(1, 0), (std::vector<int>{100, 101, 102, 103}));
    EXPECT_EQ(zone.getPageData(5, 0), pidRange(500, 8));
    EXPECT_EQ(zone.getPageData(5, 1), std::vector<int>{508});
    EXPECT_TRUE(zone.getPageData(5, 2).empty());
    EXPECT_TRUE(zone.getPageData(7, 0).empty());
    // Asked after getPageData(7, 0) on purpose: looking up a page of an unknown type must not
    // leave an empty page behind, or this map would hold one entry.
    EXPECT_TRUE(zone.getOneTypePageData(7).empty());
}

TEST_F(ZoneDataTest, ResentDressKeepsItsPageAndIsNotListedTwice) {
    ASSERT_TRUE(zone.loadDressListHttpStr(replytexts::dressList(dressesOfType(300, 10, 3))));
    // Again, in another order and with a new price: the records change, the pages do not.
    std::vector<Dress> again = dressesOfType(300, 10, 3);
    std::reverse(again.begin(), again.end());
    // After the reversal the first element is dress 309, the one whose price and page are checked
    // below. Placed anew in this order it would have landed on page 0 instead of page 1.
    again[0].coin = 99;
    ASSERT_TRUE(zone.loadDressListHttpStr(replytexts::dressList(again)));
    EXPECT_EQ(zone.getPageData(3, 0), pidRange(300, 8));
    EXPECT_EQ(zone.getPageData(3, 1), pidRange(308, 2));
    EXPECT_EQ(zone.getDressData(309).price, 99);
    EXPECT_EQ(zone.getDressData(309).pageIndex, 1);
    // The same dress twice in one reply is placed once.
    ASSERT_TRUE(zone.loadDressListHttpStr(
        replytexts::dressList({replytexts::dress(700, 7), replytexts::dress(700, 7), replytexts::dress(701, 7)})));
    EXPECT_EQ(zone.getPageData(7, 0), (std::vector<int>{700, 701}));
}

// Of the three ways to take in a reply, just the paged list assigns pages, because its order is
// the order shown. The other two store records and leave pageIndex at -1 for a dress that has no
// page yet.
TEST_F(ZoneDataTest, ShowInfoAndWholeListNeverPlaceAndNeverTouchPages) {
    ASSERT_TRUE(zone.loadDressListHttpStr(replytexts::dressList(dressesOfType(300, 3, 3))));
    const auto pagesBefore = zone.getOneTypePageData(3);

    // A placed dress keeps its page through both; new ones stay unplaced.
    ASSERT_TRUE(zone.loasdShowInfoHttpStr(replytexts::showInfo(replytexts::dress(301, 3))));
    ASSERT_TRUE(zone.loasdShowInfoHttpStr(replytexts::showInfo(replytexts::dress(350, 3))));
    bool called = false;
    zone.responseAllDressData(replytexts::dressList({replytexts::dress(302, 3), replytexts::dress(351, 3)}),
                              [&] { called = true; });
    EXPECT_TRUE(called);
    EXPECT_EQ(zone.getOneTypePageData(3), pagesBefore);
    EXPECT_EQ(zone.getDressData(301).pageIndex, 0);
    EXPECT_EQ(zone.getDressData(302).pageIndex, 0);
    EXPECT_EQ(zone.getDressData(350).pageIndex, -1);
    EXPECT_EQ(zone.getDressData(351).pageIndex, -1);

    // A paged reply later places the dress first seen in the whole list.
    ASSERT_TRUE(zone.loadDressListHttpStr(replytexts::dressList({replytexts::dress(351, 3)})));
    // Being known is not the same as being placed: 351 already has a record, and its pageIndex of
    // -1 is what lets the paged reply give it the next slot, after 302. Dress 350 came by show
    // info alone and stays off the page.
    EXPECT_EQ(zone.getDressData(351).pageIndex, 0);
    EXPECT_EQ(zone.getPageData(3, 0), (std::vector<int>{300, 301, 302, 351}));
}

TEST_F(ZoneDataTest, UnknownDressGivesAnEmptyRecordThatIsEnteredUnplaced) {
    // The lookup itself enters a record under 77, with pid 0 and pageIndex -1. If that entry
    // counted as placed, the reply below would fill the record but the dress would be missing from
    // its type's pages.
    DressData empty = zone.getDressData(77);
    EXPECT_EQ(empty.pid, 0);
    EXPECT_EQ(empty.coin + empty.diamond + empty.lolipop + empty.price + empty.priceType + empty.fid, 0);
    EXPECT_TRUE(empty.pname.empty() && empty.iconFile.empty() && empty.packages.empty());
    EXPECT_EQ(empty.pageIndex, -1);
    // Entered: a paged reply that brings it places it as a new dress.
    ASSERT_TRUE(zone.loadDressListHttpStr(replytexts::dressList({replytexts::dress(77, 4)})));
    EXPECT_EQ(zone.getDressData(77).pid, 77);
    EXPECT_EQ(zone.getPageData(4, 0), std::vector<int>{77});
}

TEST_F(ZoneDataTest, DressMissingFromLaterReplyKeepsRecordAndPageSlot) {
    ASSERT_TRUE(zone.loadDressListHttpStr(replytexts::dressList(dressesOfType(300, 3, 3))));
    // A paged reply adds to the catalogue and does not replace it, so 300 and 301 keep their
    // records and slots although this reply names 302 alone.
    ASSERT_TRUE(zone.loadDressListHttpStr(replytexts::dressList({replytexts::dress(302, 3)})));
    EXPECT_EQ(zone.getDressData(300).pid, 300);
    EXPECT_EQ(zone.getDressData(300).md5, replytexts::dress(300, 3).md5);
    EXPECT_EQ(zone.getPageData(3, 0), pidRange(300, 3));
}

// --- records --------------------------------------------------------------------------------

TEST_F(ZoneDataTest, PriceTypeFollowsCoinThenDiamondThenLollipop) {
    struct Case {
        int coin, diamond, lolipop, priceType, price;
    } cases[] = {
        {0, 5, 10, 2, 5}, {3, 5, 10, 1, 3},  {1, 0, 0, 1, 1}, {0, 0, 10, 3, 10},
        {0, 0, 0, 3, 0},  {-1, -2, 4, 3, 4}, {0, 1, 0, 2, 1}, {-5, 2, 9, 2, 2},
    };
    for (const Case& c : cases) {
        Dress d = replytexts::dress(10, 1);
        d.coin = c.coin;
        d.diamond = c.diamond;
        d.lolipop = c.lolipop;
        // The cases share pid 10, so a new catalogue keeps the record of one case out of the next.
        ZoneData fresh;
        ASSERT_TRUE(fresh.loadDressListHttpStr(replytexts::dressList({d})));
        DressData r = fresh.getDressData(10);
        EXPECT_EQ(r.priceType, c.priceType) << c.coin << "/" << c.diamond << "/" << c.lolipop;
        EXPECT_EQ(r.price, c.price) << c.coin << "/" << c.diamond << "/" << c.lolipop;
    }
}

// The file is the folder followed by what comes after the last slash of the address. No separator
// is added, so "icons" and "/c.png" give "iconsc.png". An empty address gives an empty file, while
// "/a/", which is not empty but has no name after its slash, gives the folder alone.
TEST_F(ZoneDataTest, IconFilesJoinTheReplysIconFolderAndTheFileName) {
    struct Case {
        std::string folder, url, file;
    } cases[] = {
        {"icons/", "/a/b/c.png", "icons/c.png"},
        {"icons/", "c.png", "icons/c.png"},
        {"icons/", "", ""},
        {"", "/a/c.png", "c.png"},
        {"icons", "/c.png", "iconsc.png"},
        {"icons/", "/a/", "icons/"},
    };
    for (const Case& c : cases) {
        Dress d = replytexts::dress(10, 1);
        d.iconUrl = c.url;
        d.saleIcon = c.url;
        ZoneData fresh;
        ASSERT_TRUE(fresh.loadDressListHttpStr(replytexts::dressList({d}, c.folder)));
        EXPECT_EQ(fresh.getDressData(10).iconFile, c.file) << c.folder << " + " << c.url;
        EXPECT_EQ(fresh.getDressData(10).saleIconFile, c.file) << c.folder << " + " << c.url;
        EXPECT_EQ(fresh.getIconPath(), c.folder);
    }
}

TEST_F(ZoneDataTest, EveryMemberOfADressIsRead) {
    Dress d = replytexts::dress(42, 9);
    d.pname = "%E8%8A%B1";
    d.coin = 0;
    d.diamond = 0;
    d.lolipop = 6;
    d.discount = 0.75;
    d.charm = 13;
    d.saleIcon = "/icon/sale/42.png";
    d.saleType = 3;
    d.pdesc = "a set";
    d.forever = 0;
    d.vtime = 30;
    d.packages = {301, 501};
    ASSERT_TRUE(zone.loadDressListHttpStr(replytexts::dressList({d}, "icon/dress/", "res/")));
    DressData r = zone.getDressData(42);
    EXPECT_EQ(r.pid, 42);
    // The name arrives percent-encoded and is stored decoded: the nine characters become the three
    // bytes of one UTF-8 character.
    EXPECT_EQ(r.pname, std::string("\xE8\x8A\xB1"));
    EXPECT_EQ(r.pname.size(), 3u);
    EXPECT_EQ(r.diamond, 0);
    EXPECT_EQ(r.coin, 0);
    EXPECT_EQ(r.lolipop, 6);
    EXPECT_DOUBLE_EQ(r.discount, 0.75);
    EXPECT_EQ(r.charm, 13);
    EXPECT_EQ(r.fid, 9);
    EXPECT_EQ(r.iconUrl, "/icon/dress/42.png");
    EXPECT_EQ(r.resUrl, "/res/42.zip");
    EXPECT_EQ(r.md5, d.md5);
    EXPECT_EQ(r.pdesc, "a set");
    EXPECT_EQ(r.forever, 0);
    EXPECT_EQ(r.saleIcon, "/icon/sale/42.png");
    EXPECT_EQ(r.saleType, 3);
    EXPECT_EQ(r.vtime, 30);
    EXPECT_EQ(r.packages, (std::vector<int>{301, 501}));
    EXPECT_EQ(r.iconFile, "icon/dress/42.png");
    // Equal to iconFile because both addresses end in "42.png"; the "sale" part of the badge's
    // address is dropped with the rest of its path.
    EXPECT_EQ(r.saleIconFile, "icon/dress/42.png");
    EXPECT_EQ(r.priceType, 3);
    EXPECT_EQ(r.price, 6);
    EXPECT_EQ(zone.getResPath(), "res/");
    EXPECT_EQ(zone.getDownUrl(), kPrefix);
}

TEST_F(ZoneDataTest, NumbersAreTruncatedTowardZeroAndWrongTypesReadAsAbsent) {
    struct Case {
        std::string members;  // inside the dress object
        int diamond, coin, fid;
        std::vector<int> packages;
    } cases[] = {
        {"\"diamond\":12.9", 12, 0, 0, {}},
        {"\"diamond\":-12.9", -12, 0, 0, {}},
        {"\"diamond\":1e30,\"coin\":-1e30", 0, 0, 0, {}},
        {"\"diamond\":\"5\",\"coin\":true,\"fid\":null", 0, 0, 0, {}},
        {"\"diamond\":2147483647,\"coin\":-2147483648", INT_MAX, INT_MIN, 0, {}},
        {"\"diamond\":2147483648", 0, 0, 0, {}},
        {"\"fid\":[3],\"packages\":{\"propid\":4}", 0, 0, 0, {}},
        {"\"packages\":[{\"propid\":4},7,null,{\"other\":1},{\"propid\":\"8\"},{\"propid\":9.5},{\"propid\":1e20}]",
         0,
         0,
         0,
         {4, 9}},
    };
    for (const Case& c : cases) {
        ZoneData fresh;
        std::string reply = "{\"iconPath\":\"i/\",\"resPath\":\"r/\",\"result\":[{\"pid\":5," + c.members + "}]}";
        ASSERT_TRUE(fresh.loadDressListHttpStr(reply)) << reply;
        DressData r = fresh.getDressData(5);
        EXPECT_EQ(r.diamond, c.diamond) << reply;
        EXPECT_EQ(r.coin, c.coin) << reply;
        EXPECT_EQ(r.fid, c.fid) << reply;
        EXPECT_EQ(r.packages, c.packages) << reply;
        // The reply names the icon folder "i/", yet iconFile stays empty because the dress has no
        // icon address to join to it.
        EXPECT_TRUE(r.pname.empty() && r.iconFile.empty() && r.md5.empty()) << reply;
    }
}

// --- announcements --------------------------------------------------------------------------

TEST_F(ZoneDataTest, EveryParsedDressAnnouncesItsPackageOncePerReply) {
    ASSERT_TRUE(zone.loadDressListHttpStr(replytexts::dressList(dressesOfType(300, 3, 3))));
    ASSERT_TRUE(zone.loasdShowInfoHttpStr(replytexts::showInfo(replytexts::dress(350, 3))));
    // A null callback is accepted; the records and package rows are taken just the same.
    zone.responseAllDressData(replytexts::dressList({replytexts::dress(360, 6)}), nullptr);
    // Nothing is committed before the frame ends: one batch for all of it.
    EXPECT_EQ(count("AnimationData"), 0);
    testsupport::stepFrames(1);
    // Three rows from the paged list, one from the show info and one from the whole list: all
    // three ways of taking in a reply announce packages.
    EXPECT_EQ(count("AnimationData"), 5);
    for (int pid : {300, 301, 302, 350, 360}) {
        // Type 3 is used here even for 360, which was sent as type 6. That works as long as the
        // digest and address replytexts gives a dress depend on its pid and not on its type.
        Dress d = replytexts::dress(pid, 3);
        EXPECT_EQ(packageCell(std::to_string(pid), "MD5"), d.md5) << pid;
        EXPECT_EQ(packageCell(std::to_string(pid), "resURL"), std::string(kPrefix) + d.resUrl) << pid;
        // A "1" in this column marks the package for a download and "0" marks it as current,
        // whatever the column's name suggests.
        EXPECT_EQ(packageCell(std::to_string(pid), "isLatest"), "1") << pid;
    }
    // A new digest for a known dress marks its package for a new download.
    Dress changed = replytexts::dress(300, 3);
    changed.md5 = "00000000000000000000000000000abc";
    ASSERT_TRUE(zone.loadDressListHttpStr(replytexts::dressList({changed})));
    commitRecords();
    EXPECT_EQ(packageCell("300", "MD5"), changed.md5);
    // The row of dress 300 was updated in place, so the count has not grown.
    EXPECT_EQ(count("AnimationData"), 5);
}

TEST_F(ZoneDataTest, FoldersAndPrefixReflectTheLastParsedReply) {
    EXPECT_EQ(zone.getDownUrl(), "");
    EXPECT_EQ(zone.getIconPath(), "");
    EXPECT_EQ(zone.getResPath(), "");
    ASSERT_TRUE(zone.loadDressListHttpStr(replytexts::dressList({replytexts::dress(1, 1)}, "a/", "b/")));
    EXPECT_EQ(zone.getIconPath(), "a/");
    EXPECT_EQ(zone.getResPath(), "b/");
    EXPECT_EQ(zone.getDownUrl(), kPrefix);
    // A show info reply replaces the folders too, although it brings a single dress.
    ASSERT_TRUE(zone.loasdShowInfoHttpStr(replytexts::showInfo(replytexts::dress(2, 1), "c/", "d/")));
    EXPECT_EQ(zone.getIconPath(), "c/");
    EXPECT_EQ(zone.getResPath(), "d/");
    // Missing folders read as empty, and icon files follow.
    ASSERT_TRUE(zone.loadDressListHttpStr("{\"result\":[" + replytexts::dressObject(replytexts::dress(3, 1)) + "]}"));
    EXPECT_EQ(zone.getIconPath(), "");
    EXPECT_EQ(zone.getDressData(3).iconFile, "3.png");
    // A refused reply leaves them as they were.
    EXPECT_FALSE(zone.loadDressListHttpStr("{\"iconPath\":\"x/\",\"result\":{}}"));
    EXPECT_EQ(zone.getIconPath(), "");
}

// --- refusals -------------------------------------------------------------------------------

struct Refusal {
    std::string text;
    bool parseError;  // logged as a parse error
};

// Shared by the paged and the whole list, which refuse the same texts. Entries marked true are not
// valid JSON for the parser, among them a byte that is not UTF-8 and 1e400, which does not fit a
// double. Entries marked false parse well but have no "result" array in a root object, and these
// are refused without a log line.
const Refusal kListRefusals[] = {
    {"", true},
    {"{", true},
    {"{\"result\":[1,]}", true},
    {"{\"result\":[]} x", true},
    {std::string("{\"result\":[{\"pname\":\"\xff\"}]}"), true},
    // Whole dresses before the fault: nothing of them may be kept.
    {"{\"result\":[{\"pid\":2,\"fid\":1}]", true},
    {"{\"result\":[{\"pid\":2,\"fid\":1}],\"x\":}", true},
    {std::string("{\"result\":[{\"pid\":2,\"fid\":1}],\"iconPath\":\"\xff\"}"), true},
    {"{\"result\":[{\"pid\":2,\"fid\":1}],\"n\":1e400}", true},
    {"[]", false},
    {"3", false},
    {"null", false},
    {"\"result\"", false},
    {"{}", false},
    {"{\"result\":{}}", false},
    {"{\"result\":\"[]\"}", false},
    {"{\"result\":null}", false},
    {"{\"showInfo\":[]}", false},
};

TEST_F(ZoneDataTest, PagedListRefusalsChangeNothing) {
    ASSERT_TRUE(zone.loadDressListHttpStr(replytexts::dressList({replytexts::dress(1, 1)}, "a/", "b/")));
    for (const Refusal& r : kListRefusals) {
        log.clear();
        EXPECT_FALSE(zone.loadDressListHttpStr(r.text)) << r.text;
        std::vector<std::string> expected;
        if (r.parseError) expected.push_back("jsonToData has error : " + plainParseMessage(r.text));
        EXPECT_EQ(logged(), expected) << r.text;
        // The whole dresses in the faulty texts are of type 1, the type of the dress placed above,
        // so one kept by mistake would show up here as a 2 beside the 1.
        EXPECT_EQ(zone.getPageData(1, 0), std::vector<int>{1}) << r.text;
        EXPECT_EQ(zone.getIconPath(), "a/") << r.text;
    }
}

// No reply is accepted before or during the loop, so the icon folder has to stay empty throughout.
// A paged list is among the refusals: its "result" is no substitute for a "showInfo" object.
TEST_F(ZoneDataTest, ShowInfoRefusalsLogWithATrailingBlankAndChangeNothing) {
    const Refusal refusals[] = {
        {"", true},
        {"{\"showInfo\":", true},
        {"[]", false},
        {"{}", false},
        {"{\"showInfo\":[]}", false},
        {"{\"showInfo\":\"x\"}", false},
        {"{\"result\":[]}", false},
    };
    for (const Refusal& r : refusals) {
        log.clear();
        EXPECT_FALSE(zone.loasdShowInfoHttpStr(r.text)) << r.text;
        std::vector<std::string> expected;
        // The blank at the end is part of this call's message and sets it apart from the list's;
        // logged() returns lines exactly as written, so the comparison includes it.
        if (r.parseError) expected.push_back("jsonToData has error : " + plainParseMessage(r.text) + " ");
        EXPECT_EQ(logged(), expected) << r.text;
        EXPECT_EQ(zone.getIconPath(), "") << r.text;
    }
}

TEST_F(ZoneDataTest, ElementsThatAreNotObjectsAreSkipped) {
    std::string reply = "{\"iconPath\":\"i/\",\"result\":[1,\"x\",null,[]," +
                        replytexts::dressObject(replytexts::dress(8, 2)) + ",{}]}";
    ASSERT_TRUE(zone.loadDressListHttpStr(reply));
    // The empty object is a dress of pid 0 and type 0; the four others are no dresses at all.
    EXPECT_EQ(zone.getPageData(2, 0), std::vector<int>{8});
    // The empty object still takes a page slot, since pid and type default to 0 and an object is
    // all that an element must be.
    EXPECT_EQ(zone.getPageData(0, 0), std::vector<int>{0});
    const std::vector<std::string> lines = logged();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "dress list: an element is not an object, skipped"), 4);
}

TEST_F(ZoneDataTest, NestingPastTheLimitIsAParseErrorNotACrash) {
    // A reader that recursed once per bracket without a bound could use up the stack here. The
    // text is balanced, so the depth is the one thing wrong with it. The show info call gets the
    // same text, and must fail on the depth before the absent "showInfo" matters.
    std::string deep = "{\"result\":[" + std::string(100000, '[') + std::string(100000, ']') + "]}";
    EXPECT_FALSE(zone.loadDressListHttpStr(deep));
    EXPECT_FALSE(zone.loasdShowInfoHttpStr(deep));
    ASSERT_FALSE(log.lines().empty());
    // rfind with position 0 can match at the very start alone, so this asks whether the line
    // begins with the prefix; the parser's own wording is left open.
    EXPECT_EQ(logged()[0].rfind("jsonToData has error : ", 0), 0u);
}

TEST_F(ZoneDataTest, ReplyOverTheSizeCapIsRefused) {
    // The fixture restores the settings after the test, so the small cap does not reach others.
    // The assertion on the reply's size below keeps the test meaningful should the built replies
    // ever become shorter.
    MKSettings::current().maxJsonBytes = 64;
    std::string reply = replytexts::dressList(dressesOfType(1, 3, 1));
    ASSERT_GT(reply.size(), 64u);
    EXPECT_FALSE(zone.loadDressListHttpStr(reply));
    EXPECT_TRUE(zone.getPageData(1, 0).empty());
    ASSERT_EQ(logged().size(), 1u);
    EXPECT_EQ(logged()[0].rfind("jsonToData has error : text of ", 0), 0u);
}

// --- the whole list and its file ------------------------------------------------------------

TEST_F(ZoneDataTest, WholeListIsWrittenCompactlyAndDoneRunsAfterTheFileIsInPlace) {
    std::string reply = replytexts::dressList(dressesOfType(300, 4, 3));
    // Spaces and line breaks a server may send do not reach the file.
    std::string spaced = reply;
    // Index 1 is just after the opening brace, where JSON allows blanks, so the text changes but
    // its meaning does not.
    spaced.insert(1, " \n ");
    int calls = 0;
    std::string seenInDone;
    zone.responseAllDressData(spaced, [&] {
        ++calls;
        // The file is read inside the callback because reading it afterwards would not show the
        // order: a callback run before the file was in place would see no text here.
        seenInDone = readFile(ZoneData::dressFilePath());
    });
    // Checked without stepping a frame, so the callback has to run before responseAllDressData
    // returns.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seenInDone, replytexts::compact(reply));
    EXPECT_EQ(ZoneData::dressFilePath(), dir.path() + "DressData.json");
    EXPECT_FALSE(std::filesystem::exists(ZoneData::dressFilePath() + ".tmp"));
    // A later list replaces it whole.
    std::string second = replytexts::dressList({replytexts::dress(9, 9)});
    zone.responseAllDressData(second, nullptr);
    EXPECT_EQ(readFile(ZoneData::dressFilePath()), replytexts::compact(second));
}

TEST_F(ZoneDataTest, WholeListDoesNotCallBackOnRefusalsAndLeavesTheFile) {
    zone.responseAllDressData(replytexts::dressList({replytexts::dress(1, 1)}), nullptr);
    const std::string before = readFile(ZoneData::dressFilePath());
    ASSERT_FALSE(before.empty());
    for (const Refusal& r : kListRefusals) {
        log.clear();
        bool called = false;
        zone.responseAllDressData(r.text, [&] { called = true; });
        EXPECT_FALSE(called) << r.text;
        std::vector<std::string> expected;
        if (r.parseError) expected.push_back("jsonToData has error : " + plainParseMessage(r.text));
        EXPECT_EQ(logged(), expected) << r.text;
        EXPECT_EQ(readFile(ZoneData::dressFilePath()), before) << r.text;
    }
}

// The return value says whether the reply was taken, not whether the file was written, so a failed
// write still gives true, one callback and the new records. The log line is the one sign of the
// failure.
TEST_F(ZoneDataTest, WholeListThatCannotBeWrittenKeepsTheOldFileLogsAndStillCallsBack) {
    namespace fs = std::filesystem;
    const std::string file = ZoneData::dressFilePath();
    const std::string reply = replytexts::dressList({replytexts::dress(1, 1)});
    const struct {
        const char* name;
        bool previousFile;               // a file of an earlier list is there
        std::function<void()> obstruct;  // makes the write fail
        std::function<void()> clearUp;
    } cases[] = {
        // Neither the temporary file's rename nor anything else may replace a folder.
        {"a folder in the file's place", false, [&] { fs::create_directories(file); }, [&] { fs::remove_all(file); }},
        // The temporary file cannot be opened.
        {"the temporary file cannot be opened", true, [&] { fs::create_directories(file + ".tmp/x"); },
         [&] { fs::remove_all(file + ".tmp"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string before;
        if (c.previousFile) {
            zone.responseAllDressData(replytexts::dressList({replytexts::dress(9, 9)}), nullptr);
            before = readFile(file);
            ASSERT_FALSE(before.empty());
        }
        c.obstruct();
        log.clear();
        int called = 0;
        ASSERT_TRUE(zone.responseAllDressData(reply, [&] { ++called; }));
        EXPECT_EQ(called, 1);
        EXPECT_EQ(logged(), std::vector<std::string>{"cannot write " + file});
        if (c.previousFile) {
            EXPECT_EQ(readFile(file), before);
        } else {
            EXPECT_TRUE(fs::is_directory(file));
        }
        // The records were still taken.
        EXPECT_EQ(zone.getDressData(1).pid, 1);
        // Asks for a regular file and not for mere existence, because in the second case the test
        // itself has put a folder under this name.
        EXPECT_FALSE(fs::is_regular_file(file + ".tmp")) << "the temporary file was left";
        c.clearUp();
        // Clears the earlier list's file after the second case; after the first, clearUp has
        // already removed the folder and this does nothing.
        fs::remove(file);
    }
}

TEST_F(ZoneDataTest, TheSameWholeListIsNotWrittenAgainWhileTheFileIsStillTheOneWritten) {
    namespace fs = std::filesystem;
    const std::string file = ZoneData::dressFilePath();
    const std::string one = replytexts::dressList(dressesOfType(300, 4, 3));
    const std::string other = replytexts::dressList(dressesOfType(300, 5, 3));
    // The contents cannot tell a skipped write from a repeated one, since both leave the same
    // bytes. The file's stamp can, so it is compared before and after each call.
    auto stamp = [&] { return engine::FileUtils::getInstance()->stampOf(file); };
    // The steps build on one another and their order matters, as the catalogue remembers the last
    // list it wrote and the file it left. The last step shows that just the latest list counts:
    // the first one was written before, but has to be written again after the other.
    struct Step {
        const char* name;
        std::function<void()> before;  // what happens to the file first
        const std::string* reply;
        bool rewritten;
    } steps[] = {
        {"the first list", [] {}, &one, true},
        {"the same list", [] {}, &one, false},
        {"the same list again", [] {}, &one, false},
        {"another list", [] {}, &other, true},
        {"the same list after the file went", [&] { fs::remove(file); }, &other, true},
        {"after another writer changed the file", [&] { std::ofstream(file, std::ios::app) << " "; }, &other, true},
        {"after the file was replaced",
         [&] {
             // Copying and renaming back leaves the same bytes in a different file. That must
             // count as somebody else's file and lead to a new write, even though the contents
             // already match.
             fs::copy_file(file, file + ".copy");
             fs::rename(file + ".copy", file);
         },
         &other, true},
        {"the list before", [] {}, &one, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.before();
        // Taken after step.before, so that a change made by the step itself is not mistaken for a
        // write by the catalogue.
        const engine::FileUtils::FileStamp earlier = stamp();
        int called = 0;
        ASSERT_TRUE(zone.responseAllDressData(*step.reply, [&] { ++called; }));
        EXPECT_EQ(called, 1);
        EXPECT_EQ(readFile(file), replytexts::compact(*step.reply));
        EXPECT_EQ(stamp() != earlier, step.rewritten);
        EXPECT_EQ(zone.getDressData(300).pid, 300) << "the records are taken either way";
    }
    // Another catalogue knows nothing of what this one wrote.
    ZoneData fresh;
    // The last step left exactly this list in the file, so a write now shows that the decision to
    // skip rests on what this ZoneData wrote and not on what the file contains.
    const engine::FileUtils::FileStamp earlier = stamp();
    ASSERT_TRUE(fresh.responseAllDressData(one, nullptr));
    EXPECT_NE(stamp(), earlier);
}

TEST_F(ZoneDataTest, AllZoneDataDoesNothing) {
    bool called = false;
    zone.updateAllZoneData([&] { called = true; });
    // Some frames pass before the check, so a callback put off to a later frame would be noticed
    // as well.
    testsupport::stepFrames(3);
    EXPECT_FALSE(called);
}

}  // namespace
