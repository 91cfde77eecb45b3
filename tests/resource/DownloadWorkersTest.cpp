// Download jobs on the bounded set of workers: how many threads a slow server costs, in which
// order queued work is fetched, what a released page's downloads still do, and what happens
// when no worker thread can be created.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>
#include <thread>

#include "engine/node/Node.h"
#include "src/common/MKSettings.h"
#include "src/resource/DataBase.h"
#include "src/resource/DataManager.h"
#include "src/resource/DownloadPool.h"
#include "src/resource/PngDataBase.h"
#include "src/resource/UrlDownManager.h"
#include "tests/support/ResourceTestFixture.h"

namespace {

// Threads of this process.
// Threads of this process; with a name, only those that carry it.
int processThreads(const char* named = nullptr) {
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks)) {
            if (entry->d_name[0] == '.') continue;
            if (named) {
                std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
                std::string name;
                if (!std::getline(comm, name) || name != named) continue;
            }
            ++count;
        }
        closedir(tasks);
    }
    return count;
}

std::string iconName(const char* group, int i) { return std::string(group) + std::to_string(i) + ".png"; }

class DownloadWorkersTest : public ResourceTestFixture {
protected:
    void SetUp() override {
        ResourceTestFixture::SetUp();
        workersBefore = MKSettings::current().downloadWorkers;
        page = engine::Node::create();
        page->retain();
        folder = writable() + "icons/";
    }
    void TearDown() override {
        ResourceTestFixture::TearDown();
        DownloadPool::shared().setThreadStarter(nullptr);
        MKSettings::current().downloadWorkers = workersBefore;
        if (page) page->release();
        DataBase::GetInstance()->closeDataBase();
        PngDataBase::GetInstance()->closeDataBase();
    }

    // Serves `count` icons named `group` + index under "/icons/"; call before startServer().
    void serveIcons(const char* group, int count) {
        const std::string picture = pngPicture(12, 10, 7);
        for (int i = 0; i < count; ++i) serve("/icons/" + iconName(group, i), picture);
    }
    // The server waits `ms` before answering for an icon of `group` (the first `times` requests;
    // -1 every one).
    void delayIcons(const char* group, int ms, int times = -1) {
        testsupport::DevServerFault delay;
        delay.prefix = std::string("/comm/icons/") + group;
        delay.delayMs = ms;
        delay.times = times;
        ASSERT_TRUE(server->setFault(delay));
    }
    // One queue per icon on `parent`, as the zone gives each dress tile; counts completions.
    UrlDownManager* queueIcon(engine::Node* parent, const char* group, int i, int priority = 0) {
        UrlDownManager* queue = UrlDownManager::create();
        queue->setPriority(priority);
        queue->addDownItem(url("/icons/" + iconName(group, i)), folder, iconName(group, i));
        queue->addCallBackFunc([this] { ++completed; });
        parent->addChild(queue);
        queue->down();
        return queue;
    }
    // The icons of `group` the server was asked for, in the order asked.
    std::vector<std::string> requestedIcons(const char* group) {
        std::vector<std::string> names;
        const std::string prefix = std::string("/comm/icons/") + group;
        for (const auto& request : server->requests())
            if (request.path.rfind(prefix, 0) == 0)
                names.push_back(request.path.substr(std::string("/comm/icons/").size()));
        return names;
    }
    void expectNothingHalfWritten() {
        if (!std::filesystem::exists(folder)) return;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos) << entry.path();
    }

    engine::Node* page = nullptr;
    std::string folder;
    int completed = 0;
    int workersBefore = 0;
};

TEST_F(DownloadWorkersTest, ThreadedSlowServerAndTwoThousandIconsRunOnTheSettingsWorkers) {
    const int kIcons = 2000, kWorkers = 4;
    serveIcons("slow", kIcons);
    startServer();
    delayIcons("slow", 5);
    MKSettings::current().downloadWorkers = kWorkers;
    const int threadsBefore = processThreads();

    for (int i = 0; i < kIcons; ++i) queueIcon(page, "slow", i);
    int mostWorkers = 0, mostThreads = 0, mostDownloadThreads = 0;
    auto sample = [&] {
        mostWorkers = std::max(mostWorkers, DataManager::workerThreads());
        mostThreads = std::max(mostThreads, processThreads());
        mostDownloadThreads = std::max(mostDownloadThreads, processThreads(DownloadPool::kWorkerThreadName));
    };
    sample();
    // Far more jobs than workers: most of them wait.
    EXPECT_GT(DataManager::queuedJobs(), kIcons / 2);
    EXPECT_LE(DataManager::activeJobs(), kWorkers);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            sample();
            return completed == kIcons;
        },
        120.0));
    ASSERT_TRUE(waitForWorkers());
    testsupport::stepFrames(2);

    std::printf(
        "[ figures  ] %d icons from a slow server: %d download workers, %d download threads and %d threads at most "
        "(%d before)\n",
        kIcons, mostWorkers, mostDownloadThreads, mostThreads, threadsBefore);
    EXPECT_EQ(mostWorkers, kWorkers);
    EXPECT_EQ(mostDownloadThreads, kWorkers);
    // Besides the workers, the HTTP worker or a sanitizer's runtime may start a thread of its own;
    // what matters is that the count does not follow the jobs.
    EXPECT_LE(mostThreads, threadsBefore + kWorkers + 2);
    EXPECT_EQ(requestedIcons("slow").size(), static_cast<size_t>(kIcons));
    for (int i = 0; i < kIcons; ++i) ASSERT_TRUE(pathExists(folder + iconName("slow", i))) << i;
    expectNothingHalfWritten();
    // Idle again: no download thread is left.
    EXPECT_TRUE(testsupport::waitUntil([] { return DataManager::workerThreads() == 0; }));
}

TEST_F(DownloadWorkersTest, ThreadedWaitingWorkIsFetchedByPriorityThenInTheOrderQueued) {
    serveIcons("hold", 1);
    serveIcons("far", 4);
    serveIcons("near", 4);
    serveIcons("front", 2);
    startServer();
    // The one worker is held on the first icon while the others are queued and reordered.
    delayIcons("hold", 2000);
    MKSettings::current().downloadWorkers = 1;

    queueIcon(page, "hold", 0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return requestedIcons("hold").size() == 1; }));
    for (int i = 0; i < 4; ++i) queueIcon(page, "far", i);
    std::vector<UrlDownManager*> near;
    for (int i = 0; i < 4; ++i) near.push_back(queueIcon(page, "near", i));
    for (int i = 0; i < 2; ++i) queueIcon(page, "front", i, DataManager::kFront);
    // The page turned: the near icons go before the far ones, still behind the front ones.
    for (UrlDownManager* queue : near) queue->setPriority(1);
    EXPECT_EQ(DataManager::queuedJobs(), 10);
    ASSERT_TRUE(testsupport::waitUntil([&] { return completed == 11; }, 30.0));

    std::vector<std::string> order;
    for (const auto& request : server->requests()) order.push_back(request.path);
    const std::vector<std::string> expected = {
        "/comm/icons/hold0.png", "/comm/icons/front0.png", "/comm/icons/front1.png", "/comm/icons/near0.png",
        "/comm/icons/near1.png", "/comm/icons/near2.png",  "/comm/icons/near3.png",  "/comm/icons/far0.png",
        "/comm/icons/far1.png",  "/comm/icons/far2.png",   "/comm/icons/far3.png"};
    EXPECT_EQ(order, expected);
}

TEST_F(DownloadWorkersTest, ThreadedAPackageAnAvatarWaitsForGoesBeforeTheQueuedIcons) {
    serveIcons("hold", 1);
    serveIcons("page", 6);
    const std::string md5 = serveZip("/res/41.zip", ZipBuilder().file("41/skin.xml", "<skin/>"));
    serve("/icon/t1.png", pngPicture(6, 6, 2));
    startServer();
    delayIcons("hold", 2000);
    MKSettings::current().downloadWorkers = 1;
    ASSERT_TRUE(DataBase::GetInstance()->insertData("41", md5, url("/res/41.zip")));
    ASSERT_TRUE(PngDataBase::GetInstance()->insertData("fidIcon1", "/icon/t1.png", url("/icon/t1.png")));

    queueIcon(page, "hold", 0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return requestedIcons("hold").size() == 1; }));
    for (int i = 0; i < 6; ++i) queueIcon(page, "page", i);
    std::vector<std::string> answers;
    auto answer = [&answers](std::string path) { answers.push_back(path); };
    // A type button's picture behind the icons, then asked for again ahead of them (joining the
    // waiting download); the package an avatar waits for goes first of all.
    PngDataBase::GetInstance()->downLoadRes("fidIcon1", answer, page);
    PngDataBase::GetInstance()->downLoadRes("fidIcon1", answer, page, 1);
    DataBase::GetInstance()->downLoadRes("41", answer, page);
    ASSERT_TRUE(testsupport::waitUntil([&] { return completed == 7 && answers.size() == 3; }, 30.0));

    std::vector<std::string> order;
    for (const auto& request : server->requests()) order.push_back(request.path);
    std::vector<std::string> expected = {"/comm/icons/hold0.png", "/comm/res/41.zip", "/comm/icon/t1.png"};
    for (int i = 0; i < 6; ++i) expected.push_back("/comm/icons/" + iconName("page", i));
    EXPECT_EQ(order, expected);
    for (const std::string& path : answers) EXPECT_FALSE(path.empty());
}

TEST_F(DownloadWorkersTest, ThreadedAReleasedPageDropsWaitingJobsAndAbandonsRunningOnes) {
    const int kIcons = 50, kWorkers = 2;
    serveIcons("page", kIcons);
    startServer();
    // The first two requests are held far longer than the test runs.
    delayIcons("page", 30000, kWorkers);
    MKSettings::current().downloadWorkers = kWorkers;

    for (int i = 0; i < kIcons; ++i) queueIcon(page, "page", i);
    ASSERT_TRUE(testsupport::waitUntil([&] { return requestedIcons("page").size() == kWorkers; }));
    EXPECT_EQ(DataManager::activeJobs(), kWorkers);
    EXPECT_EQ(DataManager::queuedJobs(), kIcons - kWorkers);
    // The page is replaced: its icons, queues and jobs go.
    page->release();
    page = nullptr;
    testsupport::stepFrames(1);
    EXPECT_EQ(DataManager::queuedJobs(), 0);
    // The held transfers are abandoned long before the server would answer them.
    ASSERT_TRUE(waitForWorkers(20.0));
    testsupport::stepFrames(2);

    EXPECT_EQ(requestedIcons("page").size(), static_cast<size_t>(kWorkers));
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(log.count("dlr --> abandoned "), static_cast<size_t>(kWorkers));
    for (int i = 0; i < kIcons; ++i) EXPECT_FALSE(pathExists(folder + iconName("page", i))) << i;
    expectNothingHalfWritten();

    // A new page fetches every icon, none counted as there already.
    page = engine::Node::create();
    page->retain();
    for (int i = 0; i < kIcons; ++i) queueIcon(page, "page", i);
    ASSERT_TRUE(testsupport::waitUntil([&] { return completed == kIcons; }, 30.0));
    EXPECT_EQ(requestedIcons("page").size(), static_cast<size_t>(kWorkers + kIcons));
}

TEST_F(DownloadWorkersTest, ThreadedQuietMeansEveryOutcomeDelivered) {
    serveIcons("quiet", 3);
    startServer();
    for (int i = 0; i < 3; ++i) queueIcon(page, "quiet", i);
    // Waiting without running what was posted: the workers end, their reports wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (DataManager::workingJobs() != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(DataManager::workingJobs(), 0);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(DataManager::activeWorkers(), 3) << "outcomes on their way are not quiet";
    // Waiting while the engine thread runs them: quiet once all three are delivered.
    ASSERT_TRUE(waitForWorkers());
    EXPECT_EQ(completed, 3);
}

TEST_F(DownloadWorkersTest, ThreadedAJobNoWorkerCanTakeReportsOneFailure) {
    serveIcons("any", 12);
    startServer();
    MKSettings::current().downloadWorkers = 4;
    struct Row {
        const char* name;
        int threadsThatStart;  // thread creations that succeed before every later one fails
        int jobs;
        int failures;  // jobs that report NetworkFailed; the others succeed
    };
    const Row rows[] = {
        {"no thread can be created", 0, 5, 5},
        {"one worker runs, no more can be created", 1, 12, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(folder);
        server->clearRequests();
        auto started = std::make_shared<int>(0);
        DownloadPool::shared().setThreadStarter([started, row](std::function<void()> body) {
            if (*started >= row.threadsThatStart)
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            ++*started;
            std::thread(std::move(body)).detach();
        });
        auto errors = std::make_shared<std::vector<int>>();
        auto successes = std::make_shared<int>(0);
        auto offEngine = std::make_shared<bool>(false);
        const std::thread::id engine = engineThread;
        for (int i = 0; i < row.jobs; ++i) {
            DataManager* job = DataManager::create(
                url("/icons/" + iconName("any", i)), folder,
                [=](int code) {
                    *offEngine = *offEngine || std::this_thread::get_id() != engine;
                    errors->push_back(code);
                },
                nullptr,
                [=] {
                    *offEngine = *offEngine || std::this_thread::get_id() != engine;
                    ++*successes;
                });
            page->addChild(job);
            job->update();
        }
        // Reported in a later frame, never within update().
        EXPECT_TRUE(errors->empty());
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return errors->size() + static_cast<size_t>(*successes) == static_cast<size_t>(row.jobs); }, 20.0));
        ASSERT_TRUE(waitForWorkers());
        testsupport::stepFrames(3);

        EXPECT_EQ(errors->size(), static_cast<size_t>(row.failures));
        EXPECT_TRUE(std::all_of(errors->begin(), errors->end(), [](int c) { return c == DataManager::NetworkFailed; }));
        EXPECT_EQ(*successes, row.jobs - row.failures);
        EXPECT_FALSE(*offEngine);
        EXPECT_EQ(requestedIcons("any").size(), static_cast<size_t>(row.jobs - row.failures));
        if (row.failures) EXPECT_TRUE(log.contains("download: no worker thread could be started"));
        page->removeAllChildren();
    }
}

}  // namespace
