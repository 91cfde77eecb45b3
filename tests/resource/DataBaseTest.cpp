/*
 * Checks the two resource stores, packages in DataBase and pictures in PngDataBase, against a
 * local server and a real SQLite file. A row is announced with insertData, downLoadRes then
 * answers through a callback, either within the call or after a download while frames are stepped,
 * and the tests look at the answer, the row, the files, the host's children and the requests. In
 * the isLatest column "1" means a fetch is due and "0" that the resource is current. Both stores
 * are process-wide and share one database file, so each test closes them at its end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "engine/node/Node.h"
#include "src/resource/DataBase.h"
#include "src/resource/DataManager.h"
#include "src/resource/PngDataBase.h"
#include "tests/support/ModuleQuiet.h"
#include "tests/support/ResourceTestFixture.h"
#include "tests/support/SqliteRows.h"

namespace {

// One answer of downLoadRes: empty until the callback runs.
struct Answer {
    // Kept apart from the counter so that no answer, an empty answer and a second answer can be
    // told from each other.
    std::optional<std::string> text;
    int calls = 0;
};

std::function<void(std::string)> into(const std::shared_ptr<Answer>& answer) {
    // The callback holds its own share of the answer, so one that runs after the test's variable
    // is gone still writes to live memory.
    return [answer](std::string text) {
        answer->text = text;
        ++answer->calls;
    };
}

// Reads the file with a connection of its own, as another process would.
const auto& rawRows = testsupport::sqliteRows;

class DataBaseTest : public ResourceTestFixture {
protected:
    void SetUp() override {
        // Comes first because the paths below need the writable folder of this test.
        ResourceTestFixture::SetUp();
        std::filesystem::create_directories(writable() + "database");
        host = engine::Node::create();
        // Keeps the host alive over the stepped frames; TearDown gives this reference back.
        host->retain();
        db = DataBase::GetInstance();
        png = PngDataBase::GetInstance();
    }
    void TearDown() override {
        ResourceTestFixture::TearDown();
        // Null when the test has released the host itself.
        if (host) host->release();
        // The stores are process singletons; the next test has another writable path.
        EXPECT_TRUE(db->closeDataBase());
        // Closing has to succeed for an unopened store too, as after
        // UnopenableDatabaseFailsEveryOperation.
        EXPECT_TRUE(png->closeDataBase());
    }

    // Answers are compared as text, so this exact spelling counts, including the slash added here
    // although SetUp joins "database" to writable() without one.
    std::string packagePath(const std::string& key) const { return writable() + "/AnimatonData/skindata/" + key; }
    std::string iconPath(const std::string& name) const { return writable() + "/ui/icon/" + name; }
    // A package "<key>.zip" whose entries lie under "<key>/"; answers its digest.
    std::string servePackage(const std::string& key) {
        // The digest answered here is what a row must be announced with for the downloaded archive
        // to be accepted.
        return serveZip("/res/" + key + ".zip",
                        ZipBuilder().directory(key + "/").file(key + "/skin.xml", "<skin id=\"" + key + "\"/>"));
    }
    bool waitFor(const std::shared_ptr<Answer>& answer) {
        // Stops at the first call. A test that rules out a second or an unwanted answer has to
        // step more frames afterwards.
        return testsupport::waitUntil([&] { return answer->calls > 0; });
    }

    engine::Node* host = nullptr;
    DataBase* db = nullptr;
    PngDataBase* png = nullptr;
};

TEST_F(DataBaseTest, AnswersWithinTheCallWithoutAJob) {
    startServer();
    ASSERT_TRUE(db->insertData("0123", "v", url("/res/0123.zip")));
    ASSERT_TRUE(db->insertData("55", "v", url("/res/55.zip")));
    // A new row starts as due; setting "0" makes it current without a download, and the folder
    // made next completes the conditions for an answer from disk.
    ASSERT_TRUE(db->updataDataBase("isLatest", "0", "55"));
    std::filesystem::create_directories(packagePath("55"));
    struct Case {
        const char* key;
        std::string expected;
    } cases[] = {
        {"999", ""},                // never announced
        {"0123", ""},               // keys beginning with "0" count as absent
        {"55", packagePath("55")},  // current and on disk
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        auto answer = std::make_shared<Answer>();
        // True means that the request was handled, not that there is a resource: the two absent
        // keys also return true, with an empty answer.
        EXPECT_TRUE(db->downLoadRes(c.key, into(answer), host));
        ASSERT_EQ(answer->calls, 1);
        EXPECT_EQ(*answer->text, c.expected);
        EXPECT_EQ(host->getChildrenCount(), 0u);
    }
    EXPECT_EQ(testsupport::downloadJobsBusy(), 0);
    EXPECT_EQ(server->requests().size(), 0u);
}

TEST_F(DataBaseTest, MissingFolderCausesAFetchThatMakesThePackageCurrent) {
    std::string md5 = servePackage("123");
    startServer();
    ASSERT_TRUE(db->insertData("123", md5, url("/res/123.zip")));
    EXPECT_EQ(db->selectDateBase("isLatest", "123"), "1");
    EXPECT_EQ(db->selectDateBase("storagePath", "123"), packagePath("123"));
    // Marked current, but its folder is gone.
    ASSERT_TRUE(db->updataDataBase("isLatest", "0", "123"));
    auto answer = std::make_shared<Answer>();

    EXPECT_TRUE(db->downLoadRes("123", into(answer), host));
    EXPECT_EQ(answer->calls, 0);
    // The missing folder has turned the mark back to "1" within the call, before the download
    // ends, so the row does not claim a package that is not there.
    EXPECT_EQ(db->selectDateBase("isLatest", "123"), "1");
    // While the job runs, the host carries a child named "ID" plus the key; it is gone once the
    // answer has come.
    EXPECT_NE(host->getChildByName("ID123"), nullptr);
    ASSERT_TRUE(waitFor(answer));

    EXPECT_EQ(*answer->text, packagePath("123"));
    EXPECT_EQ(db->selectDateBase("isLatest", "123"), "0");
    EXPECT_EQ(readFile(packagePath("123") + "/skin.xml"), "<skin id=\"123\"/>");
    // The archive is removed after unpacking; only the folder stays.
    EXPECT_FALSE(pathExists(writable() + "/AnimatonData/skindata/123.zip"));
    EXPECT_EQ(host->getChildByName("ID123"), nullptr);
    // Both digests in the platform log, the archive's first.
    std::vector<std::string> shown = shownLines(log);
    auto zipLine = std::find(shown.begin(), shown.end(), "I/NATIVE: zipfileMd5 = " + md5);
    ASSERT_NE(zipLine, shown.end());
    // Checked before zipLine[1] is read, which would otherwise go past the end of the log.
    ASSERT_NE(zipLine + 1, shown.end());
    EXPECT_EQ(zipLine[1], "I/NATIVE: basedataMd5 = " + md5);

    // Now current: answered at once, nothing fetched.
    auto again = std::make_shared<Answer>();
    db->downLoadRes("123", into(again), host);
    EXPECT_EQ(again->calls, 1);
    EXPECT_EQ(*again->text, packagePath("123"));
    EXPECT_EQ(requestsFor("/res/123.zip"), 1u);
}

TEST_F(DataBaseTest, SameVersionChangesNothingNewVersionMarksAFetchAndKeepsTheUrl) {
    ASSERT_TRUE(db->insertData("7", "v1", "http://one/7.zip"));
    ASSERT_TRUE(db->updataDataBase("isLatest", "0", "7"));

    // The same version with another address: neither the mark nor the stored address moves.
    ASSERT_TRUE(db->insertData("7", "v1", "http://two/7.zip"));
    EXPECT_EQ(db->selectDateBase("isLatest", "7"), "0");
    EXPECT_EQ(db->selectDateBase("resURL", "7"), "http://one/7.zip");

    // A new version replaces the digest and makes the row due again, yet the first announced
    // address stays in force.
    ASSERT_TRUE(db->insertData("7", "v2", "http://two/7.zip"));
    EXPECT_EQ(db->selectDateBase("isLatest", "7"), "1");
    EXPECT_EQ(db->selectDateBase("MD5", "7"), "v2");
    EXPECT_EQ(db->selectDateBase("resURL", "7"), "http://one/7.zip");
    EXPECT_EQ(db->selectDateBase("storagePath", "7"), packagePath("7"));
}

TEST_F(DataBaseTest, DigestMismatchAnswersEmptyKeepsTheFilesAndStaysDue) {
    servePackage("321");
    startServer();
    ASSERT_TRUE(db->insertData("321", "00000000000000000000000000000000", url("/res/321.zip")));
    auto answer = std::make_shared<Answer>();

    db->downLoadRes("321", into(answer), host);
    ASSERT_TRUE(waitFor(answer));

    EXPECT_EQ(*answer->text, "");
    EXPECT_EQ(db->selectDateBase("isLatest", "321"), "1");
    EXPECT_FALSE(pathExists(writable() + "/AnimatonData/skindata/321.zip"));
    // The unpacked folder exists although the answer was empty, so a folder on disk does not prove
    // a package good. The mark left at "1" is what makes the next request fetch again, hence two
    // requests below.
    EXPECT_TRUE(pathExists(packagePath("321") + "/skin.xml"));
    EXPECT_EQ(countShown(log, "I/NATIVE: basedataMd5 = 00000000000000000000000000000000"), 1u);
    // Still due: the next request fetches again.
    auto again = std::make_shared<Answer>();
    db->downLoadRes("321", into(again), host);
    ASSERT_TRUE(waitFor(again));
    EXPECT_EQ(requestsFor("/res/321.zip"), 2u);
}

TEST_F(DataBaseTest, PicturesAreStoredAsDownloadedAndFailuresAnswerEmpty) {
    std::string picture = pngPicture(40, 30, 9);
    serve("/icon/t1.png", picture);
    serve("/icon/t2.png", "never served");
    startServer();
    // Faults are matched on the path with "/comm" in front, while serve() takes it without.
    ASSERT_TRUE(server->setFault(testsupport::DevServerFault::withStatus("/comm/icon/t2.png", 500)));
    ASSERT_TRUE(png->insertData("fidIcon1", "/icon/t1.png", url("/icon/t1.png")));
    ASSERT_TRUE(png->insertData("fidIcon2", "/icon/t2.png", url("/icon/t2.png")));
    auto good = std::make_shared<Answer>();
    auto bad = std::make_shared<Answer>();

    png->downLoadRes("fidIcon1", into(good), host);
    png->downLoadRes("fidIcon2", into(bad), host);
    // For pictures the child is named after the file, not after the key "fidIcon1".
    EXPECT_NE(host->getChildByName("t1.png"), nullptr);
    EXPECT_NE(host->getChildByName("t2.png"), nullptr);
    ASSERT_TRUE(waitFor(good));
    ASSERT_TRUE(waitFor(bad));

    EXPECT_EQ(*good->text, iconPath("t1.png"));
    EXPECT_EQ(readFile(iconPath("t1.png")), picture);
    EXPECT_EQ(png->selectDateBase("isLatest", "fidIcon1"), "0");
    EXPECT_EQ(host->getChildByName("t1.png"), nullptr);
    // The error page is not stored as the picture and the row stays due.
    EXPECT_EQ(*bad->text, "");
    EXPECT_EQ(png->selectDateBase("isLatest", "fidIcon2"), "1");
    EXPECT_EQ(readFile(iconPath("t2.png")), "");
    // After a failure the child stays on the host, whereas the successful download of t1.png has
    // removed its own.
    EXPECT_NE(host->getChildByName("t2.png"), nullptr);
}

TEST_F(DataBaseTest, TwoKeysOnOneHostRunAsTwoJobs) {
    std::string md5a = servePackage("1");
    std::string md5b = servePackage("2");
    startServer();
    // The delay keeps both jobs running while they are counted and their children looked up below.
    ASSERT_TRUE(server->setFault(testsupport::DevServerFault::delayed("/comm/res/", 300)));
    db->insertData("1", md5a, url("/res/1.zip"));
    db->insertData("2", md5b, url("/res/2.zip"));
    auto a = std::make_shared<Answer>();
    auto b = std::make_shared<Answer>();

    db->downLoadRes("1", into(a), host);
    db->downLoadRes("2", into(b), host);
    EXPECT_EQ(testsupport::downloadJobsBusy(), 2);
    EXPECT_NE(host->getChildByName("ID1"), nullptr);
    EXPECT_NE(host->getChildByName("ID2"), nullptr);
    ASSERT_TRUE(waitFor(a));
    ASSERT_TRUE(waitFor(b));

    EXPECT_EQ(*a->text, packagePath("1"));
    EXPECT_EQ(*b->text, packagePath("2"));
    EXPECT_EQ(host->getChildrenCount(), 0u);
}

TEST_F(DataBaseTest, RequestsForOneKeyShareOneDownload) {
    std::string md5 = servePackage("44");
    startServer();
    ASSERT_TRUE(server->setFault(testsupport::DevServerFault::delayed("/comm/res/44.zip", 300)));
    db->insertData("44", md5, url("/res/44.zip"));
    engine::Node* other = engine::Node::create();
    other->retain();
    auto first = std::make_shared<Answer>();
    auto second = std::make_shared<Answer>();
    auto third = std::make_shared<Answer>();

    db->downLoadRes("44", into(first), host);
    db->downLoadRes("44", into(second), other);
    // A request without a host is allowed and joins the running download like the others.
    db->downLoadRes("44", into(third), nullptr);
    EXPECT_EQ(testsupport::downloadJobsBusy(), 1);
    // Waits for the request that came last, then steps one more frame, so that a repeated call to
    // one of the three would show in the counts below.
    ASSERT_TRUE(testsupport::waitUntil([&] { return third->calls > 0; }));
    testsupport::stepFrames(1);

    for (const auto& answer : {first, second, third}) {
        EXPECT_EQ(answer->calls, 1);
        EXPECT_EQ(*answer->text, packagePath("44"));
    }
    EXPECT_EQ(requestsFor("/res/44.zip"), 1u);
    EXPECT_EQ(other->getChildrenCount(), 0u);
    other->release();
}

TEST_F(DataBaseTest, ReleasedHostsGetNoAnswerWhileTheOthersDo) {
    std::string md5 = servePackage("66");
    startServer();
    ASSERT_TRUE(server->setFault(testsupport::DevServerFault::delayed("/comm/res/66.zip", 300)));
    db->insertData("66", md5, url("/res/66.zip"));
    // The host of the request that started the download goes away; a joined one stays.
    engine::Node* leaving = engine::Node::create();
    leaving->retain();
    engine::Node* victim = engine::Node::create();
    // The callback below holds `victim` as a plain pointer and `leaving` is its parent, so an
    // answer delivered after the host is gone would touch a dead node.
    leaving->addChild(victim);
    auto gone = std::make_shared<Answer>();
    auto kept = std::make_shared<Answer>();
    db->downLoadRes(
        "66",
        [gone, victim](std::string text) {
            victim->setName(text);
            gone->calls++;
        },
        leaving);
    db->downLoadRes("66", into(kept), host);

    leaving->release();
    ASSERT_TRUE(waitFor(kept));
    // A missing call can only be judged once the workers are idle and frames have run in which a
    // late answer could have arrived.
    ASSERT_TRUE(waitForWorkers());
    testsupport::stepFrames(2);

    EXPECT_EQ(gone->calls, 0);
    EXPECT_EQ(*kept->text, packagePath("66"));
}

TEST_F(DataBaseTest, HostReleasedDuringTheFetchIsNotCalledAndTheKeyCanBeFetchedAgain) {
    std::string md5 = servePackage("77");
    startServer();
    ASSERT_TRUE(server->setFault(testsupport::DevServerFault::delayed("/comm/res/77.zip", 300, 1)));
    db->insertData("77", md5, url("/res/77.zip"));
    auto gone = std::make_shared<Answer>();

    db->downLoadRes("77", into(gone), host);
    host->release();
    // Keeps TearDown from releasing the host a second time.
    host = nullptr;
    ASSERT_TRUE(waitForWorkers());
    testsupport::stepFrames(2);

    EXPECT_EQ(gone->calls, 0);
    // The download itself completed and was checked: the package is current.
    EXPECT_EQ(db->selectDateBase("isLatest", "77"), "0");
    auto again = std::make_shared<Answer>();
    // Nothing is waited for before the text is read: the package is current, so the answer has to
    // come within the call.
    db->downLoadRes("77", into(again), nullptr);
    EXPECT_EQ(*again->text, packagePath("77"));
}

TEST_F(DataBaseTest, SeedFileWithoutTablesGetsBothAndRowsOutliveTheConnection) {
    // An empty seed file, as a fresh copy might be.
    ASSERT_TRUE(writeFile(writable() + "database/SkinDataBase.db", ""));
    ASSERT_TRUE(db->insertData("5", "m", "http://x/5.zip"));
    ASSERT_TRUE(png->insertData("fidIcon5", "/i/5.png", "http://x/i/5.png"));
    // Closing writes out the rows still held in an open batch, so the separate connection below
    // can see them.
    ASSERT_TRUE(db->closeDataBase());
    ASSERT_TRUE(png->closeDataBase());

    std::string file = writable() + "/database/SkinDataBase.db";
    for (const char* table : {"AnimationData", "XmlData"}) {
        auto columns = rawRows(file, std::string("PRAGMA table_info(") + table + ")");
        ASSERT_EQ(columns.size(), 5u) << table;
        std::vector<std::string> names;
        // In the rows of table_info, the column's name is the second field.
        for (const auto& c : columns) names.push_back(c[1]);
        // The two tables differ in their key column only; the other four columns have the same
        // names and order.
        std::string key = std::string(table) == "AnimationData" ? "ID" : "Name";
        EXPECT_EQ(names, (std::vector<std::string>{key, "MD5", "resURL", "storagePath", "isLatest"}));
    }
    EXPECT_EQ(rawRows(file, "SELECT * FROM AnimationData"),
              (std::vector<std::vector<std::string>>{{"5", "m", "http://x/5.zip", packagePath("5"), "1"}}));
    // WAL mode is recorded in the database file itself, so a connection that never set it reports
    // it too.
    EXPECT_EQ(rawRows(file, "PRAGMA journal_mode"), (std::vector<std::vector<std::string>>{{"wal"}}));
    // Reopened on the next use.
    EXPECT_EQ(png->selectDateBase("resURL", "fidIcon5"), "http://x/i/5.png");
}

TEST_F(DataBaseTest, KeysAreUniqueAndZeroKeysCannotBeAnnouncedTwice) {
    ASSERT_TRUE(db->insertData("0042", "a", "u"));
    // The row is there, but lookups treat a key beginning with "0" as absent. For the same reason
    // selectDateBase answers empty below, although the row holds "a".
    EXPECT_FALSE(db->isExist("0042"));
    // Counted as absent, so it is inserted again, which the unique key refuses.
    EXPECT_FALSE(db->insertData("0042", "b", "u"));
    EXPECT_EQ(db->selectDateBase("MD5", "0042"), "");
    // Deleting does not follow that rule: it reaches the row, and only then can the key be
    // inserted again.
    EXPECT_TRUE(db->deleteData("0042"));
    EXPECT_TRUE(db->insertData("0042", "b", "u"));
}

TEST_F(DataBaseTest, ColumnNamesOutsideTheTableAndHostileTextsChangeNothing) {
    ASSERT_TRUE(db->insertData("8", "m", "u"));
    ASSERT_TRUE(db->insertData("9", "m", "u"));
    struct Case {
        std::string column;
        bool accepted;
    } cases[] = {
        {"isLatest", true}, {"isLatest = '0', MD5", false}, {"isLatest = '0' WHERE 1 = 1 --", false},
        {"Name", false},  // the other table's key
        {"", false},
    };
    for (const Case& c : cases) {
        // SQL cannot bind a column name as a parameter, so it has to be one of the table's own
        // columns. Just the first case is, and reading it back gives the "2" written here; the
        // others fail both ways.
        EXPECT_EQ(db->updataDataBase(c.column, "2", "8"), c.accepted) << c.column;
        EXPECT_EQ(db->selectDateBase(c.column, "8").empty(), !c.accepted) << c.column;
    }
    // The neighbouring row shows that no text with "WHERE 1 = 1" reached the statement, where it
    // would have changed both rows.
    EXPECT_EQ(db->selectDateBase("isLatest", "9"), "1");
    // Keys and values are data, never statement text.
    EXPECT_TRUE(db->updataDataBase("MD5", "x' WHERE 1=1; --", "9' OR '1'='1"));
    EXPECT_EQ(db->selectDateBase("MD5", "8"), "m");
    EXPECT_EQ(db->selectDateBase("MD5", "9"), "m");
    EXPECT_TRUE(db->insertData("it's", "q\"uote", "u"));
    EXPECT_EQ(db->selectDateBase("MD5", "it's"), "q\"uote");
}

TEST_F(DataBaseTest, AnnouncementsOfOneFrameAreCommittedTogether) {
    std::string file = writable() + "/database/SkinDataBase.db";
    for (int i = 1; i <= 50; ++i) ASSERT_TRUE(db->insertData(std::to_string(i), "m", "u"));
    // Within the frame another connection sees none of them yet.
    EXPECT_EQ(rawRows(file, "SELECT COUNT(*) FROM AnimationData"), (std::vector<std::vector<std::string>>{{"0"}}));
    // The store reads its own open batch, so it finds the row at once; for other connections the
    // row appears with the commit in the next frame.
    EXPECT_EQ(db->selectDateBase("MD5", "50"), "m");
    testsupport::stepFrames(1);
    EXPECT_EQ(rawRows(file, "SELECT COUNT(*) FROM AnimationData"), (std::vector<std::vector<std::string>>{{"50"}}));
    // The other store's write commits this one's batch first instead of failing on the lock.
    ASSERT_TRUE(db->insertData("51", "m", "u"));
    // No frame is stepped here: the count of 51 below can only come from the commit that this
    // write forces on the other store.
    ASSERT_TRUE(png->insertData("fidIcon1", "i", "u"));
    EXPECT_EQ(rawRows(file, "SELECT COUNT(*) FROM AnimationData"), (std::vector<std::vector<std::string>>{{"51"}}));
    // A store freed with its batch open commits it as it closes; the commit posted for the next
    // frame then finds nothing to do (the address sanitizer sees any touch of the freed store).
    ASSERT_TRUE(png->insertData("fidIcon2", "i", "u"));
    // Leaves `png` pointing to a freed store; it must not be used until GetInstance sets it again
    // below.
    IDSSingleton<PngDataBase>::ResetForTests();
    // Two rows, as the batch freed with the store held fidIcon1 from above as well as fidIcon2.
    EXPECT_EQ(rawRows(file, "SELECT COUNT(*) FROM XmlData"), (std::vector<std::vector<std::string>>{{"2"}}));
    testsupport::stepFrames(1);
    png = PngDataBase::GetInstance();
    EXPECT_EQ(png->selectDateBase("MD5", "fidIcon2"), "i");
}

TEST_F(DataBaseTest, CurrentMarkIsCommittedBeforeTheAnswer) {
    std::string md5 = servePackage("77");
    serve("/icon/t7.png", pngPicture(4, 4, 7));
    startServer();
    std::string file = writable() + "/database/SkinDataBase.db";
    ASSERT_TRUE(db->insertData("77", md5, url("/res/77.zip")));
    ASSERT_TRUE(png->insertData("fidIcon7", "/icon/t7.png", url("/icon/t7.png")));
    struct Case {
        // Both stores are reached through this shared type, so one loop checks the same promise
        // for packages and pictures.
        ResourceTable* store;
        const char* key;
        const char* sql;
    } cases[] = {
        {db, "77", "SELECT isLatest FROM AnimationData WHERE ID = '77'"},
        {png, "fidIcon7", "SELECT isLatest FROM XmlData WHERE Name = 'fidIcon7'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // What another process (or this one after a crash) finds when the answer arrives.
        std::vector<std::vector<std::string>> seen;
        auto answer = std::make_shared<Answer>();
        c.store->downLoadRes(
            c.key,
            [&, answer](std::string text) {
                // Read inside the callback with a separate connection. Read after the wait
                // instead, the row could have been committed in the meantime and a late commit
                // would go unnoticed.
                seen = rawRows(file, c.sql);
                into(answer)(text);
            },
            host);
        ASSERT_TRUE(waitFor(answer));
        EXPECT_NE(*answer->text, "");
        EXPECT_EQ(seen, (std::vector<std::vector<std::string>>{{"0"}}));
    }
}

TEST_F(DataBaseTest, UnopenableDatabaseFailsEveryOperation) {
    // A file where the folder should be: the database cannot be made there (a folder in the
    // database's own place is moved aside instead).
    std::filesystem::remove_all(writable() + "database");
    // Works although SetUp has already fetched the stores, because the file is opened at first use
    // and not by GetInstance.
    ASSERT_TRUE(writeFile(writable() + "database", "not a folder"));
    auto answer = std::make_shared<Answer>();

    // The callback still runs exactly once, with an empty text, so a caller waiting for it is not
    // left hanging; the return value alone tells this from an unknown key, which gives true.
    EXPECT_FALSE(db->downLoadRes("1", into(answer), host));
    EXPECT_EQ(answer->calls, 1);
    EXPECT_EQ(*answer->text, "");
    EXPECT_FALSE(db->insertData("1", "m", "u"));
    EXPECT_EQ(db->selectDateBase("MD5", "1"), "");
    EXPECT_GE(countShown(log, "I/NATIVE: open faile"), 1u);
}

}  // namespace
