// The zone's data chain against a real reference server: type list, the whole dress list, the
// paged dress list, the own user's info and shows.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sqlite3.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "DataTestFixture.h"
#include "src/data/DressTypeData.h"
#include "src/data/UserDataList.h"
#include "src/data/ZoneData.h"
#include "src/net/MKBase64.h"
#include "src/net/MKHttpClient.h"
#include "src/net/MKHttpProtocl.h"
#include "src/resource/ResourceTable.h"
#include "tests/support/DevServer.h"
#include "tests/support/ServerSettings.h"

namespace {

constexpr int kDresses = 2000;

// The standard content with generated dresses of types 1 to 9 up to kDresses in all.
std::string writeChainContent(const std::string& folder) {
    // The standard content comes first and counts towards the total, so the loop below runs on the
    // size reached and not on a fixed number of additions.
    testsupport::DevContentFixture content = testsupport::DevContentFixture::standard(folder);
    // Far above the ids of standard dresses that the tests name (101 to 1001), so the generated
    // dresses leave those alone.
    int pid = 10000;
    while (content.dresses().size() < static_cast<size_t>(kDresses)) {
        testsupport::DevContentFixture::Dress d;
        d.pid = pid;
        // Spreads the dresses over types 1 to 9: pid 10000 gives 10000 % 9 + 1 = 2. Type 10 gets
        // none of them.
        d.fid = pid % 9 + 1;
        // Each generated dress has one price above zero. Even pids cost coins and odd ones
        // diamonds: 10000 costs 1 coin, 10001 costs 11 + 1 = 12 diamonds.
        d.coin = pid % 2 ? 0 : pid % 40 + 1;
        d.diamond = pid % 2 ? pid % 30 + 1 : 0;
        d.pname = "item " + std::to_string(pid);
        d.iconUrl = "/icon/dress/" + std::to_string(pid) + ".png";
        d.resUrl = "/res/" + std::to_string(pid) + ".zip";
        // Padded with zeros to the 32 characters of an MD5 text while still naming its dress, so a
        // test can work out the expected value from the pid alone.
        d.md5 = std::string(32 - std::to_string(pid).size(), '0') + std::to_string(pid);
        d.pdesc = "generated";
        content.add(d);
        ++pid;
    }
    content.write();
    return folder;
}

// A connection of its own on the record file, as another process would read it.
class RecordReader {
public:
    // Opened read-only and without the create flag, so the record file must exist before a reader
    // is built; the chain test does so after the type list has stored its records.
    RecordReader() { sqlite3_open_v2(ResourceTable::databasePath().c_str(), &_db, SQLITE_OPEN_READONLY, nullptr); }
    ~RecordReader() { sqlite3_close(_db); }
    // Answers the first column of the first row, or -1 when the statement fails or gives no row,
    // which no COUNT can return. Finalizing after each call ends the read, so the next call sees
    // what was committed in between; on a statement that was not prepared it does nothing.
    long long scalar(const std::string& sql) {
        sqlite3_stmt* stmt = nullptr;
        long long value = -1;
        if (sqlite3_prepare_v2(_db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            value = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
        return value;
    }
    // Changes whenever another connection commits.
    long long dataVersion() { return scalar("PRAGMA data_version"); }

private:
    sqlite3* _db = nullptr;
};

// One server serves the whole suite, because generating the dresses and starting it is too much
// work to repeat. SetUp resets it before each test, which the exact request counts further down
// depend on.
class DataChainTest : public DataTestFixture {
protected:
    static void SetUpTestSuite() {
        contentDir = new testsupport::TempDir;
        server = new testsupport::DevServer(writeChainContent(contentDir->path() + "content/"));
    }
    static void TearDownTestSuite() {
        // The server goes before the folder whose content it serves, the reverse of the order in
        // which they were made.
        delete server;
        delete contentDir;
    }

    void SetUp() override {
        DataTestFixture::SetUp();
        // Stops the test at once with the server's own error; otherwise each wait below would run
        // to its limit of 30 seconds.
        ASSERT_TRUE(server->running()) << server->error();
        ASSERT_TRUE(server->reset());
        testsupport::useReferenceServer(server->baseUrl());
    }

    // Runs `start(done)` and waits for done.
    bool await(const std::function<void(std::function<void()>)>& start) {
        // The counter is shared with the callback, so a reply that arrives after the wait has
        // timed out still has something valid to count in.
        auto called = std::make_shared<int>(0);
        start([called] { ++*called; });
        bool ok = testsupport::waitUntil([&] { return *called > 0; }, 30.0);
        // Two more frames give a second callback the chance to show up in the check for exactly
        // one. They also let the records of the reply be committed, which the chain test relies on
        // when it reads the database right after waiting.
        testsupport::stepFrames(2);
        EXPECT_EQ(*called, 1);
        return ok;
    }
    size_t requestsTo(const std::string& path) {
        size_t n = 0;
        for (const auto& r : server->requests())
            if (r.path == path) ++n;
        return n;
    }

    static testsupport::TempDir* contentDir;
    static testsupport::DevServer* server;
};

testsupport::TempDir* DataChainTest::contentDir = nullptr;
testsupport::DevServer* DataChainTest::server = nullptr;

TEST_F(DataChainTest, ZoneChainFillsTheSingletonsAndCommitsEachReplyOnce) {
    const int uid = testsupport::kDevAccount.uid;
    ASSERT_TRUE(await([&](std::function<void()> done) {
        IDSSingleton<DressTypeData>::GetInstance()->updateDressTypeDataData(uid, done);
    }));
    // A copy of the map, so the [] lookups below cannot add a type to the singleton itself.
    std::map<int, DressTypeNetData> types = IDSSingleton<DressTypeData>::GetInstance()->getDressTypeMap();
    ASSERT_EQ(types.size(), 10u);
    EXPECT_EQ(types[4].findex, 7);
    EXPECT_EQ(types[4].fdesc, "about type 4");
    EXPECT_EQ(types[4].iconPath, "/icon/type/");
    EXPECT_EQ(count("XmlData"), 20) << "two picture records per type";
    // The stored address is complete: the server's base URL, "/comm", the type's icon path and the
    // file name of the lit icon.
    EXPECT_EQ(pictureCell("fidLightIcon4", "resURL"), server->baseUrl() + "/comm/icon/type/4_on.png");

    // The whole list: 2,000 announcements, none committed while the reply is parsed, all of
    // them with the next frame.
    RecordReader reader;
    // SQLite's data version has a meaning only within one connection, so all the values compared
    // in this test come from this same reader.
    const long long versionBefore = reader.dataVersion();
    // Neither can be -1 after a successful read, so a callback that was skipped cannot pass for
    // one that saw no rows.
    long long rowsInDone = -1, versionInDone = -1;
    ZoneData* zone = IDSSingleton<ZoneData>::GetInstance();
    ASSERT_TRUE(await([&](std::function<void()> done) {
        zone->updateAllDressData([&, done] {
            // Read from inside the callback, before the next frame: the second connection must
            // still see an empty table and an unchanged version. The checks after the wait then
            // find all rows and a new version.
            rowsInDone = reader.scalar("SELECT COUNT(*) FROM AnimationData");
            versionInDone = reader.dataVersion();
            done();
        });
    }));
    EXPECT_EQ(rowsInDone, 0);
    EXPECT_EQ(versionInDone, versionBefore);
    EXPECT_NE(reader.dataVersion(), versionBefore);
    EXPECT_EQ(reader.scalar("SELECT COUNT(*) FROM AnimationData"), kDresses);
    EXPECT_EQ(packageCell("10007", "MD5"), std::string(27, '0') + "10007");
    EXPECT_EQ(packageCell("10007", "resURL"), server->baseUrl() + "/comm/res/10007.zip");
    EXPECT_EQ(zone->getDownUrl(), server->baseUrl() + "/comm");
    EXPECT_EQ(zone->getIconPath(), "icon/dress/");
    EXPECT_EQ(zone->getResPath(), "AnimatonData/skindata/");
    // The whole list stores the dresses without sorting them into pages, so their page index stays
    // -1 until the paged list arrives.
    EXPECT_TRUE(zone->getOneTypePageData(1).empty());
    EXPECT_EQ(zone->getDressData(10007).pageIndex, -1);

    std::ifstream file(ZoneData::dressFilePath());
    std::stringstream text;
    text << file.rdbuf();
    rapidjson::Document saved;
    saved.Parse(text.str().c_str());
    ASSERT_TRUE(saved.IsObject() && saved.HasMember("result") && saved["result"].IsArray());
    EXPECT_EQ(saved["result"].Size(), static_cast<rapidjson::SizeType>(kDresses));

    // The paged list (the same whole list) sorts every type into pages of 8; announcing the
    // same packages again writes nothing.
    const long long versionPaged = reader.dataVersion();
    ASSERT_TRUE(await([&](std::function<void()> done) { zone->updateDressPagsData(uid, 0, 3, done); }));
    EXPECT_EQ(reader.dataVersion(), versionPaged);
    size_t placed = 0;
    for (int fid = 1; fid <= 10; ++fid) {
        std::map<int, std::vector<int>> pages = zone->getOneTypePageData(fid);
        for (const auto& page : pages) {
            EXPECT_LE(page.second.size(), 8u);
            // Picks all pages but the last, which alone may be partly filled. Page numbers start
            // at 0: 17 dresses of one type would give pages 0, 1 and 2 with 8, 8 and 1 of them.
            if (page.first + 1 < static_cast<int>(pages.size())) {
                EXPECT_EQ(page.second.size(), 8u);
            }
            // The page index kept in the dress and the page that lists it are two records of the
            // same fact and have to agree.
            for (int pid : page.second) EXPECT_EQ(zone->getDressData(pid).pageIndex, page.first);
            placed += page.second.size();
        }
    }
    EXPECT_EQ(placed, static_cast<size_t>(kDresses));
    ASSERT_FALSE(zone->getPageData(3, 0).empty());
    EXPECT_EQ(zone->getPageData(3, 0)[0], 301);

    // The members the reply carries, as the server has them.
    DressData sale = zone->getDressData(502);
    EXPECT_EQ(sale.saleIcon, "/icon/sale/502.png");
    // The local file takes the last part of the server's path and puts it into the icon folder:
    // "/icon/sale/502.png" becomes "icon/dress/502.png".
    EXPECT_EQ(sale.saleIconFile, "icon/dress/502.png");
    EXPECT_EQ(sale.saleType, 2);
    EXPECT_DOUBLE_EQ(sale.discount, 0.8);
    EXPECT_EQ(sale.pdesc, "about dress 502");
    EXPECT_EQ(sale.priceType, 2);
    EXPECT_EQ(sale.price, 50);
    EXPECT_EQ(zone->getDressData(901).packages, (std::vector<int>{301, 501}));
    EXPECT_EQ(zone->getDressData(101).pname, "dress 101");

    UserDataList* users = IDSSingleton<UserDataList>::GetInstance();
    // The own user has no record until an update asks for one, so callers must be ready for null
    // here.
    EXPECT_EQ(users->getMyUserData(), nullptr);
    ASSERT_TRUE(await([&](std::function<void()> done) { users->updateUserData(uid, done); }));
    ASSERT_NE(users->getMyUserData(), nullptr);
    MKUserData wallet = users->getMyUserData()->getUserData();
    EXPECT_EQ(wallet.gold, 100);
    EXPECT_EQ(wallet.diamond, 20);
    EXPECT_EQ(wallet.lollipop, 3);
    EXPECT_EQ(wallet.maxfatigue, 120);
    EXPECT_EQ(wallet.charm, 15);
    EXPECT_EQ(wallet.showCharm, 4);
    EXPECT_EQ(users->getMyUserData()->getSex(), "girl");

    // The outfit and the owned dresses come with a request of their own; the user info above
    // brought only the wallet and the sex. The skin map leads from a type to the dress worn, here
    // type 1 to dress 101.
    ASSERT_TRUE(await([&](std::function<void()> done) { users->updateUserShows(uid, done); }));
    EXPECT_TRUE(users->getMyUserData()->isDressSkin(101));
    EXPECT_EQ(users->getMyUserData()->getArmatureSkinMap()[1], 101);
    EXPECT_EQ(users->getMyUserData()->getUserId(), uid);
}

TEST_F(DataChainTest, OtherUsersGetRecordsOfTheirOwn) {
    UserDataList* users = IDSSingleton<UserDataList>::GetInstance();
    EXPECT_EQ(users->getUserData(42), nullptr);
    ASSERT_TRUE(await([&](std::function<void()> done) { users->updateUserShows(42, done); }));
    UserData* other = users->getUserData(42);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->getUserId(), 42);
    EXPECT_EQ(other->getArmatureSkinMap()[1], 102);
    EXPECT_TRUE(other->isDressSkin(1001));
    MKUserShow background = other->getUserShowMap()[1001];
    EXPECT_EQ(background.isForever, 0);
    // The time is in milliseconds, while the year counts from 1900 as in struct tm: 1900 + 123 =
    // 2023.
    EXPECT_EQ(background.etime.time, 1700000000000.0);
    EXPECT_EQ(background.etime.year, 123);
    EXPECT_EQ(other->getSex(), "") << "no user info asked for yet";
    // Asking for another user's shows fills a record under that id only and leaves the own user
    // unset.
    EXPECT_EQ(users->getMyUserData(), nullptr);
    ASSERT_TRUE(await([&](std::function<void()> done) { users->updateUserData(42, done); }));
    // Read through the pointer fetched before this second update: the reply fills the existing
    // record in place, so pointers held by callers stay good.
    EXPECT_EQ(other->getSex(), "boy");
    EXPECT_EQ(users->getUserData(42), other) << "one record per user";
}

TEST_F(DataChainTest, ShowInfoListCallsBackOnceAfterItsLastReply) {
    ZoneData* zone = IDSSingleton<ZoneData>::GetInstance();
    ASSERT_TRUE(await([&](std::function<void()> done) {
        // Sends one request for each id and counts the replies down from 3; the callback runs when
        // the count reaches 0.
        zone->updateDressListData(testsupport::kDevAccount.uid, {301, 502, 101}, done);
    }));
    EXPECT_EQ(zone->getPendingShowInfoCount(), 0);
    EXPECT_EQ(requestsTo("/mkShow/getShowInfo.html"), 3u);
    EXPECT_EQ(zone->getDressData(502).saleType, 2);
    // Single show infos fill in the dress data but place nothing on a page, just like the whole
    // list.
    EXPECT_EQ(zone->getDressData(301).pageIndex, -1);
    EXPECT_TRUE(zone->getOneTypePageData(3).empty());
}

TEST_F(DataChainTest, ShowInfoListWithNoIdsOrAFailedRequestNeverCallsBack) {
    ZoneData* zone = IDSSingleton<ZoneData>::GetInstance();
    int calls = 0;
    // With no ids there is no reply to count down, so the callback does not run. A caller must not
    // wait for it after passing an empty list.
    zone->updateDressListData(testsupport::kDevAccount.uid, {}, [&] { ++calls; });
    testsupport::stepFrames(5);
    EXPECT_EQ(requestsTo("/mkShow/getShowInfo.html"), 0u);

    // Only the first request, for 301, gets the 500; the one for 502 is answered normally.
    ASSERT_TRUE(server->setFault(testsupport::DevServerFault::withStatus("/mkShow/getShowInfo.html", 500, 1)));
    zone->updateDressListData(testsupport::kDevAccount.uid, {301, 502}, [&] { ++calls; });
    // Replies come in order: once the second has been parsed, the first has failed.
    ASSERT_TRUE(testsupport::waitUntil([&] { return zone->getPendingShowInfoCount() == 1; }, 30.0));
    testsupport::stepFrames(5);
    // A failed reply does not lower the count: it starts at 2, drops to 1 for dress 502 and stays
    // there, so the callback is not reached although the data of 502 has been stored.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(requestsTo("/mkShow/getShowInfo.html"), 2u);
    EXPECT_EQ(zone->getDressData(502).saleType, 2);
}

TEST_F(DataChainTest, FailedRequestsCallNothingBack) {
    // The prefix "/" matches all paths, so each of the five requests below fails.
    ASSERT_TRUE(server->setFault(testsupport::DevServerFault::withStatus("/", 503)));
    int calls = 0;
    IDSSingleton<DressTypeData>::GetInstance()->updateDressTypeDataData(1, [&] { ++calls; });
    IDSSingleton<ZoneData>::GetInstance()->updateAllDressData([&] { ++calls; });
    IDSSingleton<ZoneData>::GetInstance()->updateDressPagsData(1, 0, 1, [&] { ++calls; });
    IDSSingleton<UserDataList>::GetInstance()->updateUserShows(42, [&] { ++calls; });
    IDSSingleton<UserDataList>::GetInstance()->updateUserData(42, [&] { ++calls; });
    // The queue answers in order: once the last one has been logged, all have failed.
    ASSERT_TRUE(testsupport::waitUntil([&] { return log.count("error MKHttpClient::getRequestCode 503") >= 5; }, 30.0));
    testsupport::stepFrames(3);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(IDSSingleton<ZoneData>::GetInstance()->getOneTypePageData(1).empty());
    // The record is made when the update is asked for, not when its reply arrives, so it exists
    // here although both requests for user 42 failed. Its members are still empty.
    ASSERT_NE(IDSSingleton<UserDataList>::GetInstance()->getUserData(42), nullptr);
    EXPECT_EQ(IDSSingleton<UserDataList>::GetInstance()->getUserData(42)->getSex(), "");
}

TEST_F(DataChainTest, ARefusedReplyStillCallsBackWhereTheParseDoesNotMatter) {
    // An unknown account: the server refuses in plain JSON, which does not decode into a reply.
    MKSettings::current().openid = "unknownOpenid0123456789abcde";
    int calls = 0;
    IDSSingleton<DressTypeData>::GetInstance()->updateDressTypeDataData(1, [&] { ++calls; });
    IDSSingleton<ZoneData>::GetInstance()->updateDressPagsData(1, 0, 1, [&] { ++calls; });
    IDSSingleton<ZoneData>::GetInstance()->updateAllDressData([&] { ++calls; });
    IDSSingleton<UserDataList>::GetInstance()->updateUserData(42, [&] { ++calls; });
    // Waits for at least three and then steps on, so that a fourth callback would break the exact
    // count below.
    ASSERT_TRUE(testsupport::waitUntil([&] { return calls >= 3; }, 30.0));
    testsupport::stepFrames(10);
    // All but the whole list, which calls back only once its file is written.
    EXPECT_EQ(calls, 3);
    // In this form a callback says only that the reply has been dealt with, not that data came:
    // the type map is still empty.
    EXPECT_TRUE(IDSSingleton<DressTypeData>::GetInstance()->getDressTypeMap().empty());
}

// What the caches hold, as text: every type, every dress of the standard content (and the
// pages of every type), the user's outfit, owned dresses and wallet, the records and the file.
std::string cacheText(int uid) {
    // One text for all the caches lets a single comparison cover them, and a failure prints the
    // two states to compare. The type map is sorted by key, so equal content gives equal lines.
    std::ostringstream out;
    for (const auto& [fid, type] : IDSSingleton<DressTypeData>::GetInstance()->getDressTypeMap())
        out << "type " << fid << " " << type.fname << " " << type.icon << " " << type.lightIcon << "\n";
    ZoneData* zone = IDSSingleton<ZoneData>::GetInstance();
    out << "folders " << zone->getDownUrl() << " " << zone->getIconPath() << " " << zone->getResPath() << "\n";
    for (int pid : {101, 102, 103, 301, 302, 501, 502, 901, 1001}) {
        DressData d = zone->getDressData(pid);
        out << "dress " << pid << " " << d.fid << " " << d.pname << " " << d.md5 << " " << d.pageIndex << "\n";
    }
    for (int fid = 1; fid <= 10; ++fid)
        for (const auto& [page, pids] : zone->getOneTypePageData(fid)) {
            out << "page " << fid << "/" << page << ":";
            for (int pid : pids) out << " " << pid;
            out << "\n";
        }
    // A user without a record adds no lines, so the mere creation of one would also change the
    // text.
    if (UserData* user = IDSSingleton<UserDataList>::GetInstance()->getUserData(uid)) {
        for (const auto& [fid, pid] : user->getArmatureSkinMap()) out << "worn " << fid << " " << pid << "\n";
        for (const auto& [pid, show] : user->getUserShowMap()) out << "owned " << pid << " " << show.isShow << "\n";
        MKUserData wallet = user->getUserData();
        out << "wallet " << wallet.gold << " " << wallet.diamond << " " << wallet.lollipop << " " << user->getSex()
            << "\n";
    }
    std::ifstream file(ZoneData::dressFilePath(), std::ios::binary);
    // The file enters by its size alone; a missing one reads as 0 bytes.
    out << "file " << std::string(std::istreambuf_iterator<char>(file), {}).size() << "\n";
    return out.str();
}

TEST_F(DataChainTest, EveryUpdateHearsItsFailureOnceAndLeavesTheCachesAsTheyWere) {
    const int uid = testsupport::kDevAccount.uid;
    using Start = std::function<void(std::function<void()>, MKHttpClient::FailureHandler)>;
    // Wraps updates with different parameters into one shape, so the same failures can be run
    // against each. The path is where the fault is injected.
    struct Update {
        const char* name;
        const char* path;
        Start start;
    };
    // The order matters, because the caches are not emptied between rows. The last row calls a
    // method on the user's record itself and would find null without the user rows before it.
    const Update updates[] = {
        {"type list", "/mkShow/getTypelist.html",
         [&](auto done, auto fail) {
             IDSSingleton<DressTypeData>::GetInstance()->updateDressTypeDataData(uid, done, fail);
         }},
        {"paged dress list", "/mkShow/getlist.html",
         [&](auto done, auto fail) {
             IDSSingleton<ZoneData>::GetInstance()->updateDressPagsData(uid, 0, 3, done, fail);
         }},
        {"whole dress list", "/mkShow/getlist.html",
         [&](auto done, auto fail) { IDSSingleton<ZoneData>::GetInstance()->updateAllDressData(done, fail); }},
        {"show infos", "/mkShow/getShowInfo.html",
         [&](auto done, auto fail) {
             IDSSingleton<ZoneData>::GetInstance()->updateDressListData(uid, {301, 502}, done, fail);
         }},
        {"user shows", "/mkShow/getUserShows.html",
         [&](auto done, auto fail) { IDSSingleton<UserDataList>::GetInstance()->updateUserShows(uid, done, fail); }},
        {"user info", "/sync/userinfo.html",
         [&](auto done, auto fail) { IDSSingleton<UserDataList>::GetInstance()->updateUserData(uid, done, fail); }},
        {"a user's own record", "/mkShow/getUserShows.html",
         [&](auto done, auto fail) {
             IDSSingleton<UserDataList>::GetInstance()->getUserData(uid)->updateUserShows(uid, done, fail);
         }},
    };
    struct Failure {
        const char* name;
        int status;        // injected status, 0 none
        const char* body;  // a 200 reply with this body when not null
        bool refused;      // no server behind the API URL
        int code;          // what the handler hears
    };
    // Encoded like a real reply, so it decodes and parses but lacks the member that the update
    // looks for. It has to outlive the table below, which keeps only a pointer to its characters.
    const std::string memberless = IDSSingleton<MKBase64>::GetInstance()->encode("{\"code\":0}");
    // An HTTP error reaches the handler as its own status, a connection that was not made as 0,
    // and a 200 reply that cannot be used as kReplyNotParsed.
    const Failure failures[] = {
        {"not found", 404, nullptr, false, 404},
        {"refused connection", 0, nullptr, true, 0},
        {"not a reply", 0, "<html>busy</html>", false, MKHttpClient::kReplyNotParsed},
        {"no member of its own", 0, memberless.c_str(), false, MKHttpClient::kReplyNotParsed},
    };
    const std::string apiUrl = MKSettings::current().apiBaseUrl;

    // Runs one update; the number of `done` calls and the codes the handler heard.
    auto run = [&](const Update& update) {
        auto calls = std::make_shared<int>(0);
        auto heard = std::make_shared<std::vector<int>>();
        update.start([calls] { ++*calls; }, [heard](int code) { heard->push_back(code); });
        // Either outcome ends the wait, so a wrong success shows up at once in the checks and not
        // as a timeout.
        EXPECT_TRUE(testsupport::waitUntil([&] { return *calls + heard->size() > 0; }, 30.0));
        // A second call would come within these frames.
        testsupport::stepFrames(3);
        return std::make_pair(*calls, *heard);
    };

    for (const Update& update : updates) {
        SCOPED_TRACE(update.name);
        // Filled once: the failures must leave what a success brought.
        ASSERT_TRUE(server->clearFaults());
        auto filled = run(update);
        ASSERT_EQ(filled.first, 1);
        ASSERT_TRUE(filled.second.empty());
        // Settles the records before the counts are taken; the same call comes before the second
        // counts, so both are made under equal conditions.
        commitRecords();
        const std::string before = cacheText(uid);
        const long long packages = count("AnimationData"), pictures = count("XmlData");
        for (const Failure& failure : failures) {
            SCOPED_TRACE(failure.name);
            ASSERT_TRUE(server->clearFaults());
            // The refused connection needs no fault, since its request does not reach the server.
            if (failure.status || failure.body) {
                testsupport::DevServerFault fault;
                fault.prefix = update.path;
                fault.status = failure.status;
                fault.replaceBody = failure.body != nullptr;
                // A std::string must not be assigned a null pointer, hence the empty text;
                // replaceBody tells the server whether the text counts.
                fault.body = failure.body ? failure.body : "";
                ASSERT_TRUE(server->setFault(fault));
            }
            // The request catalogue takes its base URL when it is first used.
            IDSSingleton<MKHttpProtocl>::ResetForTests();
            // Nothing is expected to listen on port 1 of the local machine, so connecting there is
            // refused.
            MKSettings::current().apiBaseUrl = failure.refused ? "http://127.0.0.1:1" : apiUrl;
            auto [calls, heard] = run(update);
            EXPECT_EQ(calls, 0) << "the success callback ran";
            // Comparing with a list of one element checks the code and that it was heard exactly
            // once.
            EXPECT_EQ(heard, std::vector<int>{failure.code});
            commitRecords();
            EXPECT_EQ(cacheText(uid), before);
            EXPECT_EQ(count("AnimationData"), packages);
            EXPECT_EQ(count("XmlData"), pictures);
            // Drops the catalogue built on the refused address and then restores the URL;
            // otherwise the next fill would be sent to a port where no server answers.
            IDSSingleton<MKHttpProtocl>::ResetForTests();
            MKSettings::current().apiBaseUrl = apiUrl;
        }
    }
}

}  // namespace
