/*
 * Drives DataManager jobs from update() to their final report and checks what they leave behind:
 * handler calls, files on disk, log lines and the requests the server received. A test that
 * transfers something registers its files, calls startServer(), sets a fault where it needs one,
 * then hangs a job under `host` and starts it. Reports are delivered while the engine thread runs
 * its frames, so the tests wait in helpers such as waitForFinal() and waitForWorkers() before they
 * read the shared outcome. Two tests start no transfer and check only the storage folder and the
 * file helpers.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "engine/node/Node.h"
#include "src/resource/DataManager.h"
#include "src/resource/UpgradeManagerDelegate.h"
#include "tests/support/ModuleQuiet.h"
#include "tests/support/ResourceTestFixture.h"

namespace {

// Jobs hang under `host`, so releasing it lets go of them too. The handlers share the JobOutcome
// by shared_ptr, which lets a test read the result even after its job has gone.
class DataManagerTest : public ResourceTestFixture {
protected:
    // A job whose handlers record into `outcome`; attached to `host` (kept by the test).
    DataManager* makeJob(const std::string& jobUrl, const std::string& storage, std::shared_ptr<JobOutcome> outcome) {
        // Run first by each of the three handlers. The flag is only ever set, so one report from a
        // wrong thread stays visible after later correct ones. engineThread is read through
        // `this`, so the handlers must not run after the fixture has gone.
        auto record = [this, outcome] {
            if (std::this_thread::get_id() != engineThread) outcome->offEngineThread = true;
        };
        DataManager* job = DataManager::create(
            jobUrl, storage,
            [outcome, record](int code) {
                record();
                outcome->errors.push_back(code);
            },
            [outcome, record](int percent) {
                record();
                outcome->progress.push_back(percent);
            },
            [outcome, record] {
                record();
                ++outcome->successes;
            });
        // The host keeps the job from here on. The returned pointer is borrowed and good only
        // while the host holds its child.
        host->addChild(job);
        return job;
    }

    // Returns at the first final report, or false when the time runs out. It cannot show that no
    // second report follows, and it returns at once for an outcome that already has one.
    bool waitForFinal(const std::shared_ptr<JobOutcome>& outcome, double seconds = 10.0) {
        return testsupport::waitUntil([&] { return outcome->finals() > 0; }, seconds);
    }

    void SetUp() override {
        ResourceTestFixture::SetUp();
        host = engine::Node::create();
        host->retain();
        // Ends with a slash, so the tests can append a file name directly.
        storage = writable() + "store/";
    }
    void TearDown() override {
        ResourceTestFixture::TearDown();
        // Null when a test has released the host itself; a second release would touch a freed
        // node.
        if (host) host->release();
    }

    engine::Node* host = nullptr;
    std::string storage;
};

TEST_F(DataManagerTest, FileThatIsNotAnArchiveIsStoredAsDownloaded) {
    std::string picture = noise(300000, 3);
    serve("/icon/type1.png", picture);
    startServer();
    auto outcome = std::make_shared<JobOutcome>();
    DataManager* job = makeJob(url("/icon/type1.png"), storage, outcome);

    job->update();
    ASSERT_TRUE(waitForFinal(outcome));
    // Let any report still on its way arrive, so a second final outcome would be seen.
    ASSERT_TRUE(waitForWorkers());
    testsupport::stepFrames(2);

    EXPECT_EQ(outcome->successes, 1);
    EXPECT_TRUE(outcome->errors.empty());
    EXPECT_FALSE(outcome->offEngineThread);
    EXPECT_EQ(readFile(storage + "type1.png"), picture);
    // Each whole percentage at most once, rising, ending at 100.
    ASSERT_FALSE(outcome->progress.empty());
    // Strictly less, so a repeated percentage fails as well as a falling one. With a first value
    // above 0 and a last one of 100, a job can make at most 100 reports.
    for (size_t i = 1; i < outcome->progress.size(); ++i) EXPECT_LT(outcome->progress[i - 1], outcome->progress[i]);
    EXPECT_EQ(outcome->progress.back(), 100);
    EXPECT_GT(outcome->progress.front(), 0);
    EXPECT_EQ(countShown(log, "dlr --> succeed downloading package " + url("/icon/type1.png")), 1u);
    EXPECT_FALSE(log.contains("start uncompressing"));
    EXPECT_FALSE(job->isDownloading());
}

TEST_F(DataManagerTest, ArchiveUnpacksIntoTheStorageFolderAndStays) {
    std::string arm = noise(5000, 4);
    // Only 123/ has an entry of its own. The folders 123/deep and 123/deep/er must be made from
    // the path of arm.png, and the expected log names just those two as created, the outer one
    // first.
    serveZip("/res/123.zip",
             ZipBuilder().directory("123/").file("123/skin.xml", "<skin/>").file("123/deep/er/arm.png", arm));
    startServer();
    auto outcome = std::make_shared<JobOutcome>();
    // Cleared before the job is created, because create() already writes the storage-path line
    // that is expected first.
    log.clear();

    makeJob(url("/res/123.zip"), storage, outcome)->update();
    ASSERT_TRUE(waitForFinal(outcome));

    EXPECT_EQ(outcome->successes, 1);
    EXPECT_TRUE(outcome->errors.empty());
    // Every line of the job, whole and in order: the storage-path line in the platform log,
    // the rest in the engine log, one progress line per progress report.
    std::vector<std::string> expected = {"I/NATIVE: DataManager::checkStoragePath \xA3\xBA" + storage + " ",
                                         url("/res/123.zip")};
    // The number of reports is not fixed, so these lines are built from what the handler received:
    // progress of 40 and 100 would give two lines between the URL and the success line.
    for (int percent : outcome->progress) expected.push_back("downloading... " + std::to_string(percent) + "%");
    for (const std::string& line : {"dlr --> succeed downloading package " + url("/res/123.zip"),
                                    std::string("start uncompressing"), "create directory " + storage + "123/deep",
                                    "create directory " + storage + "123/deep/er", std::string("end uncompressing")})
        expected.push_back(line);
    EXPECT_EQ(shownLines(log), expected);
    EXPECT_EQ(readFile(storage + "123/skin.xml"), "<skin/>");
    EXPECT_EQ(readFile(storage + "123/deep/er/arm.png"), arm);
    // The job leaves the archive to its caller.
    EXPECT_TRUE(pathExists(storage + "123.zip"));
}

TEST_F(DataManagerTest, UnpackFailuresReportUncompressFailedOnce) {
    // The first archive lists a/b/ without an entry for a/, so the folder cannot be made for lack
    // of its parent. The second starts with a good entry and then names a path that climbs out of
    // the storage folder.
    struct Case {
        const char* path;
        ZipBuilder zip;
        std::string line;
    } cases[] = {
        {"/res/parentless.zip", ZipBuilder().directory("a/b/").file("a/b/c", "c"),
         "can not create directory " + storage + "a/b/"},
        {"/res/escape.zip", ZipBuilder().file("9/ok", "ok").file("9/../../outside.txt", "x"), "can not read file info"},
    };
    for (Case& c : cases) serveZip(c.path, c.zip);
    startServer();
    for (Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Cleared for each case, so the count of 1 below covers this job alone.
        log.clear();
        auto outcome = std::make_shared<JobOutcome>();
        makeJob(url(c.path), storage, outcome)->update();
        ASSERT_TRUE(waitForFinal(outcome));
        ASSERT_TRUE(waitForWorkers());
        testsupport::stepFrames(2);
        EXPECT_EQ(outcome->errors, std::vector<int>{DataManager::UncompressFailed});
        EXPECT_EQ(outcome->successes, 0);
        EXPECT_EQ(countShown(log, c.line), 1u);
    }
    // From store/, the name 9/../../outside.txt goes into 9, back to store/ and up once more,
    // which is writable() itself. The next check spells the same place by way of the storage
    // folder.
    EXPECT_FALSE(pathExists(writable() + "outside.txt"));
    EXPECT_FALSE(pathExists(storage + "../outside.txt"));
    // Entries unpacked before the refused one stay on disk; a failed unpack is not rolled back.
    EXPECT_EQ(readFile(storage + "9/ok"), "ok");
}

TEST_F(DataManagerTest, ErrorPageForAnArchiveIsANetworkFailureAndNothingElse) {
    serveZip("/res/404.zip", ZipBuilder().file("404/skin.xml", "x"));
    startServer();
    // A fault is matched against the path the server sees, which has /comm in front, while
    // serveZip() and url() are given only the part after it.
    ASSERT_TRUE(server->setFault(testsupport::DevServerFault::withStatus("/comm/res/404.zip", 404)));
    auto outcome = std::make_shared<JobOutcome>();

    makeJob(url("/res/404.zip"), storage, outcome)->update();
    ASSERT_TRUE(waitForFinal(outcome));
    ASSERT_TRUE(waitForWorkers());
    testsupport::stepFrames(2);

    EXPECT_EQ(outcome->errors, std::vector<int>{DataManager::NetworkFailed});
    EXPECT_EQ(outcome->successes, 0);
    EXPECT_EQ(countShown(log, "error when download package"), 1u);
    EXPECT_FALSE(log.contains("start uncompressing"));
    // The error page is not kept as the archive.
    EXPECT_EQ(readFile(storage + "404.zip"), "");
}

TEST_F(DataManagerTest, StalledTransferIsAbandonedWithNetworkFailed) {
    serve("/res/stall.png", noise(200000, 5));
    startServer();
    testsupport::DevServerFault fault;
    fault.prefix = "/comm/res/stall.png";
    // Silent from the start: libcurl's speed is an average over its last seconds, so silence
    // after a burst of bytes takes that much longer to count as a stall.
    fault.delayMs = 30000;
    // The delay of 30 s is twice the 15 s waited below, so a failure that arrives in time comes
    // from the job giving up and not from the server's answer.
    ASSERT_TRUE(server->setFault(fault));
    auto outcome = std::make_shared<JobOutcome>();

    makeJob(url("/res/stall.png"), storage, outcome)->update();
    // Below 1 byte per second for 5 s ends the transfer; the bound leaves room for slow runs.
    ASSERT_TRUE(waitForFinal(outcome, 15.0));

    EXPECT_EQ(outcome->errors, std::vector<int>{DataManager::NetworkFailed});
    EXPECT_EQ(outcome->successes, 0);
    EXPECT_TRUE(outcome->progress.empty());
}

TEST_F(DataManagerTest, SecondUpdateWhileRunningChangesNothingAndAFinishedJobCanRunAgain) {
    serve("/res/slow.png", "slow picture");
    startServer();
    // The delay keeps the first transfer running while update() is called a second time.
    ASSERT_TRUE(server->setFault(testsupport::DevServerFault::delayed("/comm/res/slow.png", 500, 1)));
    auto outcome = std::make_shared<JobOutcome>();
    DataManager* job = makeJob(url("/res/slow.png"), storage, outcome);

    job->update();
    EXPECT_TRUE(job->isDownloading());
    job->update();
    EXPECT_EQ(testsupport::downloadJobsBusy(), 1);
    ASSERT_TRUE(waitForFinal(outcome));
    ASSERT_TRUE(waitForWorkers());
    testsupport::stepFrames(2);
    EXPECT_EQ(outcome->successes, 1);
    // One request and one success, although update() was called twice: the second call neither
    // started nor queued another transfer.
    EXPECT_EQ(requestsFor("/res/slow.png"), 1u);

    // Idle again: a new start downloads the same URL over the same file.
    EXPECT_FALSE(job->isDownloading());
    job->update();
    // Waits for the count itself, since waitForFinal() would return at once on the first run's
    // success.
    ASSERT_TRUE(testsupport::waitUntil([&] { return outcome->successes == 2; }));
    EXPECT_EQ(requestsFor("/res/slow.png"), 2u);
    EXPECT_EQ(readFile(storage + "slow.png"), "slow picture");
}

TEST_F(DataManagerTest, HostReleasedDuringTheDownloadReceivesNothing) {
    serve("/res/gone.png", noise(1000, 6));
    startServer();
    // Holds the answer back, so the host can be released while the download is still under way.
    ASSERT_TRUE(server->setFault(testsupport::DevServerFault::delayed("/comm/res/gone.png", 700)));
    // The handlers touch an object of the host; after the host is gone that would be a
    // use after free, which the address sanitizer reports.
    engine::Node* victim = engine::Node::create();
    host->addChild(victim);
    auto outcome = std::make_shared<JobOutcome>();
    DataManager* job = DataManager::create(
        url("/res/gone.png"), storage,
        [victim, outcome](int) {
            victim->setTag(1);
            outcome->errors.push_back(1);
        },
        [victim, outcome](int p) {
            victim->setTag(2);
            outcome->progress.push_back(p);
        },
        [victim, outcome] {
            victim->setTag(3);
            ++outcome->successes;
        });
    host->addChild(job);
    // Taken with the host, the victim and the job all alive. The lower count after the release
    // shows that objects were really freed; without that, silent handlers would prove little.
    long liveBefore = engine::Ref::liveCount();

    job->update();
    host->release();
    // Tells TearDown() that the test's reference has already been given back.
    host = nullptr;
    testsupport::stepFrames(1);
    EXPECT_LT(engine::Ref::liveCount(), liveBefore);
    ASSERT_TRUE(waitForWorkers());
    // Runs whatever the ended worker may have posted, so a late report would show up in the checks
    // below.
    testsupport::stepFrames(3);

    EXPECT_EQ(outcome->finals(), 0u);
    EXPECT_TRUE(outcome->progress.empty());
    // The worker ended without keeping anything: the job was dropped before its request, or its
    // transfer was abandoned.
    EXPECT_FALSE(pathExists(storage + "gone.png"));
    EXPECT_FALSE(pathExists(storage + "gone.png.part"));
    // The log line is required only if the request got as far as the server; a job dropped while
    // waiting has no transfer to abandon.
    if (requestsFor("/res/gone.png") > 0) EXPECT_TRUE(log.contains("dlr --> abandoned " + url("/res/gone.png")));
    EXPECT_FALSE(log.contains("dlr --> succeed downloading package " + url("/res/gone.png")));
}

TEST_F(DataManagerTest, StoragePathGetsItsSlashItsFolderAndItsLogLine) {
    // Several missing levels at once: the job makes the parents too, whereas createDirectory()
    // fails when the parent is missing.
    std::string path = writable() + "new/nested/folder";
    // The job is never started, so the URL is not fetched. The slash, the folder and the log line
    // all come from create(), which also takes null handlers.
    DataManager* job = DataManager::create("http://127.0.0.1:9/x.png", path, nullptr, nullptr, nullptr);
    host->addChild(job);

    EXPECT_EQ(job->getStoragePath(), path + "/");
    EXPECT_TRUE(isDirectory(path));
    // Tag and priority are checked only on a matching line, so without this flag a log that lacks
    // the line would pass.
    bool found = false;
    for (const engine::LogLine& line : log.lines()) {
        if (line.text == "DataManager::checkStoragePath \xA3\xBA" + path + "/ ") {
            found = true;
            EXPECT_EQ(line.tag, "NATIVE");
            EXPECT_EQ(line.priority, engine::LOG_INFO);
        }
    }
    EXPECT_TRUE(found);
    // A path set later gets the same treatment as one given to create(): the slash is added and
    // the folder made.
    job->setStoragePath((writable() + "other").c_str());
    EXPECT_EQ(job->getStoragePath(), writable() + "other/");
    EXPECT_TRUE(isDirectory(writable() + "other"));
}

TEST_F(DataManagerTest, LocalFileThatCannotBeCreatedReportsFileCreateFailed) {
    startServer();
    // A folder in the way of the local file.
    std::filesystem::create_directories(storage + "blocked.png");
    auto outcome = std::make_shared<JobOutcome>();

    makeJob(url("/res/blocked.png"), storage, outcome)->update();
    ASSERT_TRUE(waitForFinal(outcome));

    EXPECT_EQ(outcome->errors, std::vector<int>{DataManager::FileCreateFailed});
    EXPECT_EQ(countShown(log, "dlr --> can not create file " + storage + "blocked.png"), 1u);
    // The local file is opened before the server is asked, so this failure costs no request.
    EXPECT_EQ(requestsFor("/res/blocked.png"), 0u);
}

TEST_F(DataManagerTest, UnreachableServerIsANetworkFailure) {
    startServer();
    // The port of a server that has just stopped.
    std::string gone = url("/res/none.png");
    // The URL is built first, while the server still exists to supply its port.
    server.reset();
    auto outcome = std::make_shared<JobOutcome>();
    makeJob(gone, storage, outcome)->update();
    ASSERT_TRUE(waitForFinal(outcome));
    EXPECT_EQ(outcome->errors, std::vector<int>{DataManager::NetworkFailed});
}

TEST_F(DataManagerTest, DirectoryAndFileHelpers) {
    struct Case {
        std::string path;
        bool created;
    } cases[] = {
        {writable() + "fresh", true},
        {writable() + "fresh", true},  // already there
        {writable() + "no/parent", false},
        {writable() + "plain.txt", false},  // a file, not a folder
    };
    // Must be written before the loop, so that the last row finds a file in the way. The rows also
    // run in order: the second relies on the folder made by the first.
    ASSERT_TRUE(writeFile(writable() + "plain.txt", "x"));
    for (const Case& c : cases) EXPECT_EQ(DataManager::createDirectory(c.path.c_str()), c.created) << c.path;
    // Like the application's other folders: never writable by others, whatever the mask.
    struct stat st;
    ASSERT_EQ(stat((writable() + "fresh").c_str(), &st), 0);
    // umask() can only be read by setting it, so it is set to 0 for a moment and the old value put
    // back by the next call.
    mode_t mask = umask(0);
    umask(mask);
    // With a mask of 022 the folder must have 0755, with 077 it must have 0700.
    EXPECT_EQ(st.st_mode & 0777, 0755u & ~mask);
    EXPECT_EQ(st.st_mode & 0022, 0u);

    DataManager::deleteRes(writable() + "plain.txt");
    EXPECT_FALSE(pathExists(writable() + "plain.txt"));
    // The file is already gone, so this call logs the complaint. The count of 1 also shows that
    // the first, successful call logged none.
    DataManager::deleteRes(writable() + "plain.txt");
    EXPECT_EQ(countShown(log, "can not remove downloaded zip file " + writable() + "plain.txt"), 1u);

    std::filesystem::create_directories(writable() + "tree/a/b");
    ASSERT_TRUE(writeFile(writable() + "tree/a/b/f", "f"));
    // Removes the whole tree, including folders that are not empty.
    DataManager::destroyStoragePath(writable() + "tree");
    EXPECT_FALSE(pathExists(writable() + "tree"));
}

// A delegate set by hand is not owned by the job and gets the calls.
class CountingDelegate : public UpgradeManagerDelegate {
public:
    void onSuccess() override { ++successes; }
    int successes = 0;
};

TEST_F(DataManagerTest, HandSetDelegateGetsTheReports) {
    serve("/res/d.png", "d");
    startServer();
    CountingDelegate delegate;
    // Made with new, the job starts with a reference held by the test. The release() after
    // addChild() gives it back and leaves the host as the holder.
    auto* job = new DataManager(url("/res/d.png"), storage);
    job->setDelegate(&delegate);
    host->addChild(job);
    job->release();

    job->update();
    ASSERT_TRUE(testsupport::waitUntil([&] { return delegate.successes == 1; }));
    ASSERT_TRUE(waitForWorkers());
    // The delegate lives on this function's stack, while the host is released only in TearDown().
    // Dropping the job here keeps it from outliving the delegate it points to.
    host->removeAllChildren();
}

}  // namespace
