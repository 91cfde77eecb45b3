// What comes from outside cannot write outside the storage folder, past a size limit, or from
// anywhere but an http(s) server.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/node/Node.h"
#include "src/common/MKSettings.h"
#include "src/resource/DataBase.h"
#include "src/resource/DataManager.h"
#include "src/resource/MKHttpBaseAction.h"
#include "src/resource/PackageUnpacker.h"
#include "src/resource/PngDataBase.h"
#include "tests/support/ResourceTestFixture.h"

namespace {

// Runs real download jobs against the fixture's test server and then inspects the disk, the log
// and the stores. Tests register their content with serve or serveZip before startServer, and
// judge a job by the error codes from runJob together with what lies in the storage folder.
// Settings and both stores are shared by the whole process, so the fixture puts them back after
// each test.
class StorageBoundsTest : public ResourceTestFixture {
protected:
    void SetUp() override {
        ResourceTestFixture::SetUp();
        host = engine::Node::create();
        host->retain();
        saved = MKSettings::current();
    }
    // The settings go back because the limits test lowers them to 4000 and 3000 bytes, which would
    // fail larger downloads in later tests. The stores are process-wide instances, so they are
    // closed here rather than left open on this test's database.
    void TearDown() override {
        ResourceTestFixture::TearDown();
        host->release();
        MKSettings::current() = saved;
        DataBase::GetInstance()->closeDataBase();
        PngDataBase::GetInstance()->closeDataBase();
    }

    // Runs one job to its end; answers its error codes (empty: success).
    std::vector<int> runJob(const std::string& jobUrl, const std::string& storage) {
        // Both callbacks hold the outcome by shared pointer, so one that arrives after this
        // function has returned still writes to live memory.
        auto outcome = std::make_shared<JobOutcome>();
        DataManager* job = DataManager::create(
            jobUrl, storage, [outcome](int code) { outcome->errors.push_back(code); }, nullptr,
            [outcome] { ++outcome->successes; });
        host->addChild(job);
        job->update();
        // The first final callback ends this wait. The workers and two more frames then get their
        // chance, so a job that reports twice is caught by the check for exactly one final.
        EXPECT_TRUE(testsupport::waitUntil([&] { return outcome->finals() > 0; }, 15.0));
        EXPECT_TRUE(waitForWorkers());
        testsupport::stepFrames(2);
        EXPECT_EQ(outcome->finals(), 1u);
        return outcome->errors;
    }

    // Every path under the writable folder outside `inside`.
    std::set<std::string> outside(const std::string& inside) {
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(writable())) {
            std::string path = entry.path().string();
            // Skips what lies inside and also the folders leading there. With `inside` as
            // W/area/store/, the path W/area/store/p/ok starts with it, and W/area plus a slash is
            // a prefix of it, while W/climbed.txt is neither and is reported. `inside` must end
            // with a slash, or a sibling such as store2 would count as inside.
            if (path.rfind(inside, 0) != 0 && inside.rfind(path + "/", 0) != 0) found.insert(path);
        }
        return found;
    }

    engine::Node* host = nullptr;
    MKSettings saved;
};

TEST_F(StorageBoundsTest, ArchiveEntriesWriteNothingOutsideTheStorageFolder) {
    // Two levels below the writable folder, so that an escape would land where outside() looks:
    // from W/area/store/, p/../../../climbed.txt resolves to W/climbed.txt and ../../back.txt to
    // W/back.txt.
    const std::string storage = writable() + "area/store/";
    const std::string absolute = writable() + "absolute.txt";
    struct Case {
        const char* name;
        ZipBuilder zip;
        const char* kept;  // what an earlier entry unpacked and the unpack leaves
    } cases[] = {
        {"dot-dot", ZipBuilder().file("p/ok", "ok").file("p/../../../climbed.txt", "x"), "p/ok"},
        {"absolute", ZipBuilder().file("q/ok", "ok").file(absolute, "x"), "q/ok"},
        {"backslashes", ZipBuilder().file("r/ok", "ok").file("..\\..\\back.txt", "x"), "r/ok"},
        // A link entry is written as a plain file holding its target; a later entry through it
        // finds no folder there.
        {"symbolic link out", ZipBuilder().symlink("s/link", writable()).file("s/link/through.txt", "x"), nullptr},
        {"relative link out", ZipBuilder().symlink("t", "../..").file("t/through.txt", "x"), nullptr},
    };
    int i = 0;
    for (Case& c : cases) serveZip("/zip/" + std::to_string(i++) + ".zip", c.zip);
    startServer();
    // Starts again so that each case asks for the archive registered under its own number. The
    // cases share one storage folder but use different top names, so they do not disturb each
    // other.
    i = 0;
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runJob(url("/zip/" + std::to_string(i++) + ".zip"), storage),
                  std::vector<int>{DataManager::UncompressFailed});
        if (c.kept) EXPECT_EQ(readFile(storage + c.kept), "ok");
    }
    EXPECT_EQ(outside(storage), std::set<std::string>{});
    EXPECT_FALSE(pathExists(absolute));
    // No link was made anywhere.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(storage))
        EXPECT_FALSE(entry.is_symlink()) << entry.path();
}

TEST_F(StorageBoundsTest, KeysAndFileNamesThatLeaveTheirFolderAreRefused) {
    // The first six have a bad key with a good URL; the last three have the good key 7 with a URL
    // whose last part is "..", empty or ".".
    struct Case {
        std::string key, url;
    } refused[] = {
        {"../../x", "http://h/r/1.zip"}, {"a/b", "http://h/r/1.zip"},  {"..", "http://h/r/1.zip"},
        {".", "http://h/r/1.zip"},       {"a\\b", "http://h/r/1.zip"}, {"", "http://h/r/1.zip"},
        {"7", "http://h/r/.."},          {"7", "http://h/r/"},         {"7", "http://h/r/."},
    };
    for (ResourceTable* store : {static_cast<ResourceTable*>(DataBase::GetInstance()),
                                 static_cast<ResourceTable*>(PngDataBase::GetInstance())}) {
        for (const Case& c : refused) {
            EXPECT_FALSE(store->insertData(c.key, "m", c.url)) << c.key << " " << c.url;
            // An empty answer shows that the refused call recorded no row either.
            EXPECT_EQ(store->selectDateBase("resURL", c.key), "") << c.key;
        }
    }
    // One line per refusal: nine cases in two stores make 18.
    EXPECT_EQ(log.count("refused: its key or file name leaves its folder"), 2 * std::size(refused));

    // Keys and values with quotes, semicolons and SQL words are stored and read back as text.
    const std::string hostile[] = {"1; DROP TABLE AnimationData; --", "x' OR '1'='1", "\"q\"", "SELECT * FROM XmlData",
                                   "Robert'); DELETE FROM XmlData;--"};
    // All texts go into both tables before any is read back, so a DROP or DELETE that ran as SQL
    // would show up as earlier rows missing.
    for (const std::string& text : hostile) {
        ASSERT_TRUE(DataBase::GetInstance()->insertData(text, text, "http://h/r/" + text + ".zip")) << text;
        ASSERT_TRUE(PngDataBase::GetInstance()->insertData(text, text, "http://h/i/" + text + ".png")) << text;
    }
    for (const std::string& text : hostile) {
        EXPECT_EQ(DataBase::GetInstance()->selectDateBase("MD5", text), text);
        EXPECT_EQ(PngDataBase::GetInstance()->selectDateBase("MD5", text), text);
    }

    // A base action package whose name would be the folder itself or its parent.
    std::filesystem::create_directories(writable() + "database");
    std::filesystem::create_directories(MKHttpBaseAction::packageFolder());
    ASSERT_TRUE(writeFile(MKHttpBaseAction::packageFolder() + "keep.txt", "kept"));
    startServer();
    std::vector<int> notes;
    MKHttpBaseAction* bootstrap = IDSSingleton<MKHttpBaseAction>::GetInstance();
    bootstrap->setNotifier([&](int r) { notes.push_back(r); });
    bootstrap->checkJsonData(
        "{\"basicactionMd5\":\"D\",\"data\":[{\"bacid\":1,\"md5\":\"m\",\"reskey\":\"/base/..\"},{\"bacid\":2,\"md5\":"
        "\"m\",\"reskey\":\"/base/.\"},{\"bacid\":3,\"md5\":\"m\",\"reskey\":\"/\"}]}",
        host);
    // One note is due for each of the three entries. The later wait for workers and frames would
    // let a surplus note arrive before the exact comparison.
    ASSERT_TRUE(testsupport::waitUntil([&] { return notes.size() == 3; }));
    ASSERT_TRUE(waitForWorkers());
    testsupport::stepFrames(2);
    // The notifier refers to the local `notes` and the object outlives this test, so it must be
    // cleared before returning.
    bootstrap->setNotifier(nullptr);
    EXPECT_EQ(notes, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(readFile(MKHttpBaseAction::packageFolder() + "keep.txt"), "kept");
    EXPECT_EQ(requestsFor("/base/.."), 0u);
}

TEST_F(StorageBoundsTest, OnlyHttpAndHttpsUrlsAreFetched) {
    const std::string storage = writable() + "s/";
    // A real file, so a file URL that got through would have something to copy into the storage
    // folder.
    ASSERT_TRUE(writeFile(writable() + "secret.txt", "secret"));
    serve("/f/ok.txt", "ok");
    startServer();
    for (const std::string& other : {"file://" + writable() + "secret.txt", std::string("ftp://127.0.0.1:1/secret.txt"),
                                     std::string("gopher://127.0.0.1:1/x.txt"), std::string("127.0.0.1/x.txt")}) {
        SCOPED_TRACE(other);
        log.clear();
        EXPECT_EQ(runJob(other, storage), std::vector<int>{DataManager::NetworkFailed});
        // A failed connection could end in the same error code, so the log line is what shows that
        // the URL was refused for its scheme.
        EXPECT_EQ(log.count("dlr --> only http and https urls are downloaded, refused"), 1u);
    }
    EXPECT_FALSE(pathExists(storage + "secret.txt"));
    // The scheme's case does not matter.
    std::string upper = url("/f/ok.txt");
    upper.replace(0, 4, "HTTP");
    EXPECT_TRUE(runJob(upper, storage).empty());
    EXPECT_EQ(readFile(storage + "ok.txt"), "ok");
}

TEST_F(StorageBoundsTest, DownloadsAndEntriesOverTheirLimitsFailWithNothingKept) {
    const std::string storage = writable() + "lim/";
    serve("/f/exact.bin", noise(4000, 1));
    serve("/f/over.bin", noise(4001, 2));
    serveZip("/f/entry.zip", ZipBuilder().file("e/small", noise(100, 3)).file("e/large", noise(3001, 4)));
    serveZip("/f/fits.zip", ZipBuilder().file("g/large", noise(3000, 5)));
    startServer();
    // Both limits are inclusive: 4000 bytes pass and 4001 fail for a download, 3000 pass and 3001
    // fail for an entry.
    MKSettings::current().maxDownloadBytes = 4000;
    MKSettings::current().maxEntryBytes = 3000;

    EXPECT_TRUE(runJob(url("/f/exact.bin"), storage).empty());
    EXPECT_EQ(readFile(storage + "exact.bin"), noise(4000, 1));
    log.clear();
    EXPECT_EQ(runJob(url("/f/over.bin"), storage), std::vector<int>{DataManager::NetworkFailed});
    EXPECT_EQ(countShown(log, "dlr --> " + url("/f/over.bin") + " is larger than the limit of 4000 bytes"), 1u);
    EXPECT_EQ(countShown(log, "error when download package"), 1u);
    EXPECT_FALSE(pathExists(storage + "over.bin"));
    // The name with .part is checked too, so a partial download left beside the final name would
    // be noticed.
    EXPECT_FALSE(pathExists(storage + "over.bin.part"));

    log.clear();
    EXPECT_EQ(runJob(url("/f/entry.zip"), storage), std::vector<int>{DataManager::UncompressFailed});
    EXPECT_EQ(countShown(log, "zip entry e/large is larger than the limit of 3000 bytes"), 1u);
    // Entries unpacked before the one that fails stay, as in the archive test above.
    EXPECT_EQ(readFile(storage + "e/small"), noise(100, 3));
    EXPECT_FALSE(pathExists(storage + "e/large"));
    EXPECT_TRUE(runJob(url("/f/fits.zip"), storage).empty());
    EXPECT_EQ(readFile(storage + "g/large"), noise(3000, 5));

    // The unpacker's own limit, counted as the bytes come.
    ZipBuilder().file("h/big", noise(5000, 6)).write(writable() + "h.zip");
    PackageUnpacker::Options options;
    options.maxEntryBytes = 4999;
    EXPECT_FALSE(PackageUnpacker::unpack(writable() + "h.zip", storage, options));
    EXPECT_FALSE(pathExists(storage + "h/big"));
    // The settings still say 3000 here, so an entry of 5000 bytes passing shows that a direct call
    // goes by the options it is given.
    options.maxEntryBytes = 5000;
    EXPECT_TRUE(PackageUnpacker::unpack(writable() + "h.zip", storage, options));
}

TEST_F(StorageBoundsTest, FailedTransferLeavesNothingUnderTheFinalNameAndKeepsAnOlderFile) {
    const std::string storage = writable() + "t/";
    serve("/f/new.bin", noise(50000, 8));
    serve("/f/old.bin", noise(50000, 9));
    startServer();
    testsupport::DevServerFault fault;
    // Covers both files, so each transfer is cut short: one with nothing under its final name yet,
    // one with an older file there.
    fault.prefix = "/comm/f/";
    fault.truncate = true;
    ASSERT_TRUE(server->setFault(fault));
    std::filesystem::create_directories(storage);
    ASSERT_TRUE(writeFile(storage + "old.bin", "the previous version"));

    EXPECT_EQ(runJob(url("/f/new.bin"), storage), std::vector<int>{DataManager::NetworkFailed});
    EXPECT_EQ(runJob(url("/f/old.bin"), storage), std::vector<int>{DataManager::NetworkFailed});
    EXPECT_FALSE(pathExists(storage + "new.bin"));
    EXPECT_EQ(readFile(storage + "old.bin"), "the previous version");
    // Listing the whole folder catches a leftover under any name, not just the expected ones.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(storage)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"old.bin"});
}

}  // namespace
