#include <gtest/gtest.h>

#include <filesystem>

#include "ResourceTestFixture.h"
#include "src/resource/DataManager.h"
#include "src/resource/UrlDownManager.h"

namespace {

class UrlDownManagerTest : public ResourceTestFixture {
protected:
    void SetUp() override {
        ResourceTestFixture::SetUp();
        icon = engine::Node::create();
        icon->retain();
        folder = writable() + "icons/";
    }
    void TearDown() override {
        ResourceTestFixture::TearDown();
        if (icon) icon->release();
    }
    // A queue on the icon whose callback counts into `calls`.
    UrlDownManager* makeQueue() {
        UrlDownManager* queue = UrlDownManager::create();
        queue->addCallBackFunc([this] { ++calls; });
        icon->addChild(queue);
        return queue;
    }

    engine::Node* icon = nullptr;
    std::string folder;
    int calls = 0;
};

TEST_F(UrlDownManagerTest, QueuesWithNothingToFetchCallBackWithinDown) {
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(writeFile(folder + "a.png", "a"));
    ASSERT_TRUE(writeFile(folder + "b.png", "b"));
    struct Case {
        const char* name;
        std::vector<std::string> files;
    } cases[] = {{"no items", {}}, {"all present", {"a.png", "b.png"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls = 0;
        UrlDownManager* queue = makeQueue();
        for (const std::string& f : c.files) queue->addDownItem("http://127.0.0.1:9/icon/" + f, folder, f);
        EXPECT_TRUE(queue->getJobs().empty());
        queue->down();
        EXPECT_EQ(calls, 1);
    }
    EXPECT_EQ(DataManager::activeWorkers(), 0);
}

TEST_F(UrlDownManagerTest, TwoMissingFilesCallBackOnceAfterTheSecond) {
    serve("/icon/x.png", "x");
    serve("/icon/y.png", noise(3000, 2));
    startServer();
    testsupport::DevServerFault fault;
    fault.prefix = "/comm/icon/y.png";
    fault.delayMs = 300;
    ASSERT_TRUE(server->setFault(fault));
    UrlDownManager* queue = makeQueue();
    queue->addDownItem(url("/icon/x.png"), folder, "x.png");
    queue->addDownItem(url("/icon/y.png"), folder, "y.png");
    ASSERT_EQ(queue->getJobs().size(), 2u);

    queue->down();
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return queue->getFinishedCount() == 1; }));
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return calls > 0; }));
    ASSERT_TRUE(waitForWorkers());
    testsupport::stepFrames(2);

    EXPECT_EQ(calls, 1);
    EXPECT_EQ(readFile(folder + "x.png"), "x");
    EXPECT_EQ(readFile(folder + "y.png"), noise(3000, 2));
    // The jobs stay on the queue until its node goes.
    EXPECT_EQ(queue->getChildrenCount(), 2u);
}

TEST_F(UrlDownManagerTest, SameUrlTwiceIsOneItemWithTwoJobsAndCallsBackTwice) {
    serve("/icon/z.png", "z");
    startServer();
    UrlDownManager* queue = makeQueue();
    queue->addDownItem(url("/icon/z.png"), folder, "z.png");
    queue->addDownItem(url("/icon/z.png"), folder, "z.png");
    EXPECT_EQ(queue->getItemCount(), 1u);
    EXPECT_EQ(queue->getJobs().size(), 2u);

    queue->down();
    ASSERT_TRUE(testsupport::waitUntil([&] { return calls == 2; }));
    ASSERT_TRUE(waitForWorkers());
    testsupport::stepFrames(2);
    EXPECT_EQ(calls, 2);
}

TEST_F(UrlDownManagerTest, OneFailedDownloadMeansNoCallback) {
    serve("/icon/ok.png", "ok");
    startServer();
    UrlDownManager* queue = makeQueue();
    queue->addDownItem(url("/icon/ok.png"), folder, "ok.png");
    queue->addDownItem(url("/icon/missing.png"), folder, "missing.png");

    queue->down();
    ASSERT_TRUE(waitForWorkers());
    testsupport::stepFrames(3);

    EXPECT_EQ(queue->getFinishedCount(), 1);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(log.contains("error when download package"));
}

TEST_F(UrlDownManagerTest, CallbackMayRemoveTheQueueAndAReleasedIconHearsNothing) {
    serve("/icon/r.png", "r");
    serve("/icon/s.png", "s");
    startServer();
    // The zone's icons remove their queue from within its callback.
    UrlDownManager* queue = UrlDownManager::create();
    queue->addDownItem(url("/icon/r.png"), folder, "r.png");
    queue->addCallBackFunc([this, queue] {
        ++calls;
        queue->removeFromParent();
    });
    icon->addChild(queue);
    queue->down();
    ASSERT_TRUE(testsupport::waitUntil([&] { return calls == 1; }));
    EXPECT_EQ(icon->getChildrenCount(), 0u);

    // A page replaced while its icons are still fetching.
    testsupport::DevServerFault fault;
    fault.prefix = "/comm/icon/s.png";
    fault.delayMs = 300;
    ASSERT_TRUE(server->setFault(fault));
    int lateCalls = 0;
    engine::Node* page = engine::Node::create();
    page->retain();
    UrlDownManager* late = UrlDownManager::create();
    late->addDownItem(url("/icon/s.png"), folder, "s.png");
    late->addCallBackFunc([&lateCalls, page] {
        ++lateCalls;
        page->setTag(5);
    });
    page->addChild(late);
    late->down();
    page->release();
    ASSERT_TRUE(waitForWorkers());
    testsupport::stepFrames(3);
    EXPECT_EQ(lateCalls, 0);
}

}  // namespace
