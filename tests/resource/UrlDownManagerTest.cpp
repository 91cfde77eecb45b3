/*
 * Tests a download queue that lives as a child of a node: items are added with a URL, a folder and
 * a file name, down() starts the fetching, and a callback reports completion. Files already on
 * disk are judged while items are being added, so a queue may have finished items before down()
 * runs. The tests with a server register its replies first, start it, then build queues against
 * its URLs. Callbacks arrive while the tests wait or step frames, so a check that nothing more
 * happens first waits for the workers and then steps a few frames.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "src/resource/DataManager.h"
#include "src/resource/UrlDownManager.h"
#include "tests/support/ModuleQuiet.h"
#include "tests/support/ResourceTestFixture.h"

namespace {

class UrlDownManagerTest : public ResourceTestFixture {
protected:
    // The node is retained because it hangs on no parent. The folder is only named here, not
    // created; tests that need files in place beforehand create it themselves.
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
        // The caller gets a borrowed pointer: the icon keeps the queue as its child. The callback
        // captures the fixture, so the queue must not call back after the fixture is gone.
        UrlDownManager* queue = UrlDownManager::create();
        queue->addCallBackFunc([this] { ++calls; });
        icon->addChild(queue);
        return queue;
    }

    engine::Node* icon = nullptr;
    std::string folder;
    // Shared by every queue from makeQueue(), so tests that build several in a loop set it back to
    // zero for each one.
    int calls = 0;
};

TEST_F(UrlDownManagerTest, QueuesWithNothingToFetchCallBackWithinDown) {
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(writeFile(folder + "a.png", pngPicture(4, 4, 1)));
    ASSERT_TRUE(writeFile(folder + "b.png", pngPicture(5, 3, 2)));
    struct Case {
        const char* name;
        std::vector<std::string> files;
    } cases[] = {{"no items", {}}, {"all present", {"a.png", "b.png"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls = 0;
        UrlDownManager* queue = makeQueue();
        // No test server is started here, so the items can only succeed by being found on disk.
        for (const std::string& f : c.files) queue->addDownItem("http://127.0.0.1:9/icon/" + f, folder, f);
        EXPECT_TRUE(queue->getJobs().empty());
        queue->down();
        // No frame is stepped between down() and this check, so the callback must have run inside
        // down() itself.
        EXPECT_EQ(calls, 1);
    }
    EXPECT_EQ(testsupport::downloadJobsBusy(), 0);
}

TEST_F(UrlDownManagerTest, TwoMissingFilesCallBackOnceAfterTheSecond) {
    const std::string x = pngPicture(6, 6, 3), y = pngPicture(40, 30, 4);
    serve("/icon/x.png", x);
    serve("/icon/y.png", y);
    startServer();
    // The delay holds back y.png so that x.png finishes first, which makes the state with one of
    // two files finished observable. The fault names the path with the /comm prefix, unlike
    // serve().
    ASSERT_TRUE(server->setFault(testsupport::DevServerFault::delayed("/comm/icon/y.png", 300)));
    UrlDownManager* queue = makeQueue();
    queue->addDownItem(url("/icon/x.png"), folder, "x.png");
    queue->addDownItem(url("/icon/y.png"), folder, "y.png");
    ASSERT_EQ(queue->getJobs().size(), 2u);

    queue->down();
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return queue->getFinishedCount() == 1; }));
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return calls > 0; }));
    // The first callback has already come; draining the workers and stepping two more frames gives
    // a surplus second one the chance to show up.
    ASSERT_TRUE(waitForWorkers());
    testsupport::stepFrames(2);

    EXPECT_EQ(calls, 1);
    EXPECT_EQ(readFile(folder + "x.png"), x);
    EXPECT_EQ(readFile(folder + "y.png"), y);
    // The jobs stay on the queue until its node goes.
    EXPECT_EQ(queue->getChildrenCount(), 2u);
}

TEST_F(UrlDownManagerTest, SameUrlTwiceIsOneItemWithTwoJobsAndCallsBackTwice) {
    serve("/icon/z.png", pngPicture(3, 3, 5));
    startServer();
    UrlDownManager* queue = makeQueue();
    queue->addDownItem(url("/icon/z.png"), folder, "z.png");
    queue->addDownItem(url("/icon/z.png"), folder, "z.png");
    // Adding the same URL again raises the number of jobs but not of items. Both jobs then finish
    // and the callback runs for each, so a callback has to tolerate being run twice.
    EXPECT_EQ(queue->getItemCount(), 1u);
    EXPECT_EQ(queue->getJobs().size(), 2u);

    queue->down();
    ASSERT_TRUE(testsupport::waitUntil([&] { return calls == 2; }));
    ASSERT_TRUE(waitForWorkers());
    testsupport::stepFrames(2);
    EXPECT_EQ(calls, 2);
}

TEST_F(UrlDownManagerTest, OneFailedDownloadMeansNoCallback) {
    serve("/icon/ok.png", pngPicture(3, 3, 6));
    startServer();
    UrlDownManager* queue = makeQueue();
    queue->addDownItem(url("/icon/ok.png"), folder, "ok.png");
    // This path is never given to serve(), so its download fails while ok.png succeeds.
    queue->addDownItem(url("/icon/missing.png"), folder, "missing.png");

    queue->down();
    // There is no callback to wait for, so the end of the workers marks the point from which its
    // absence can be checked. The finished count then stays at 1 of 2.
    ASSERT_TRUE(waitForWorkers());
    testsupport::stepFrames(3);

    EXPECT_EQ(queue->getFinishedCount(), 1);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(log.contains("error when download package"));
}

TEST_F(UrlDownManagerTest, CallbackMayRemoveTheQueueAndAReleasedIconHearsNothing) {
    serve("/icon/r.png", pngPicture(3, 3, 7));
    serve("/icon/s.png", pngPicture(3, 3, 8));
    startServer();
    // The zone's icons remove their queue from within its callback.
    UrlDownManager* queue = UrlDownManager::create();
    queue->addDownItem(url("/icon/r.png"), folder, "r.png");
    queue->addCallBackFunc([this, queue] {
        ++calls;
        // This may drop the last reference to the queue while its own callback is running, so the
        // test does not use the pointer afterwards and checks the icon's children instead.
        queue->removeFromParent();
    });
    icon->addChild(queue);
    queue->down();
    ASSERT_TRUE(testsupport::waitUntil([&] { return calls == 1; }));
    EXPECT_EQ(icon->getChildrenCount(), 0u);

    // A page replaced while its icons are still fetching.
    ASSERT_TRUE(server->setFault(testsupport::DevServerFault::delayed("/comm/icon/s.png", 300)));
    int lateCalls = 0;
    engine::Node* page = engine::Node::create();
    page->retain();
    UrlDownManager* late = UrlDownManager::create();
    late->addDownItem(url("/icon/s.png"), folder, "s.png");
    late->addCallBackFunc([&lateCalls, page] {
        ++lateCalls;
        // Writes through a plain pointer that does not keep the page alive, so a callback after
        // the page's release could touch a destroyed node.
        page->setTag(5);
    });
    page->addChild(late);
    late->down();
    // Gives up the test's own reference while the reply for s.png is still delayed, so the
    // download outlasts the page.
    page->release();
    ASSERT_TRUE(waitForWorkers());
    testsupport::stepFrames(3);
    EXPECT_EQ(lateCalls, 0);
}

TEST_F(UrlDownManagerTest, BodiesThatAreNoPictureNeverCountAndAreFetchedAgain) {
    const std::string picture = pngPicture(30, 20, 9);
    const struct {
        const char* name;
        std::string body;
        // The end of the expected log line, which follows the file's full path.
        const char* line;
    } cases[] = {
        {"empty.png", "", "is empty"},
        // Refused by the job before it takes its name.
        {"page.png", "<html><body>502 Bad Gateway</body></html>", "is an HTML page"},
        {"page.txt", "<!DOCTYPE html><html><body>502 Bad Gateway</body></html>", "is an HTML page"},
        {"cut.png", picture.substr(0, picture.size() / 2), "is not a PNG or JPEG picture"},
        {"empty.bin", "", "is empty"},
    };
    for (const auto& c : cases) serve(std::string("/icon/") + c.name, c.body);
    serve("/icon/good.png", picture);
    startServer();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The second round shows that a refused body is not remembered as present: the request
        // count for the bad file goes from 1 to 2, while good.png is found on disk.
        for (int round = 1; round <= 2; ++round) {
            calls = 0;
            log.clear();
            UrlDownManager* queue = makeQueue();
            queue->addDownItem(url(std::string("/icon/") + c.name), folder, c.name);
            queue->addDownItem(url("/icon/good.png"), folder, "good.png");
            queue->down();
            ASSERT_TRUE(waitForWorkers());
            testsupport::stepFrames(3);
            EXPECT_EQ(calls, 0);
            EXPECT_EQ(queue->getFinishedCount(), 1) << "only the good picture";
            EXPECT_FALSE(std::filesystem::exists(folder + c.name)) << "nothing stays under its name";
            EXPECT_EQ(log.count(std::string("downloaded file ") + folder + c.name + " " + c.line), 1u);
            // Fetched again by the next queue (the good picture is then present).
            EXPECT_EQ(requestsFor(std::string("/icon/") + c.name), static_cast<size_t>(round));
            queue->removeFromParent();
        }
    }
    // Ten queues asked for this file, five cases of two rounds, yet only the first had to fetch
    // it.
    EXPECT_EQ(requestsFor("/icon/good.png"), 1u);
    EXPECT_EQ(readFile(folder + "good.png"), picture);
}

TEST_F(UrlDownManagerTest, PresentFilesCountOnlyWhenUsable) {
    std::filesystem::create_directories(folder);
    const std::string picture = pngPicture(8, 8, 10);
    // The name matters as well as the bytes: the same kind of HTML page counts as page.html but
    // not as page.txt. In end-cut.png the 20 missing bytes are the 12 of the PNG's closing chunk
    // and 8 before it.
    const struct {
        const char* name;
        std::string bytes;
        bool counts;
    } cases[] = {
        {"kept.png", picture, true},
        {"kept.JPG", "\xff\xd8\xff\xe0 rest of a jpeg", true},
        {"notes.txt", "any text", true},
        {"page.txt", "<!doctype html><html>not found</html>", false},
        {"page.html", "<!doctype html><html>a page</html>", true},
        {"page.png", "<html>not found</html>", false},
        {"empty.png", "", false},
        {"empty.txt", "", false},
        {"cut.png", picture.substr(0, 40), false},
        // Bytes after the closing chunk: not whole at a glance, so decoded, and it decodes.
        {"trailing.png", picture + "\n", true},
        // Its closing chunk and the end of its data cut off: decoded, and refused.
        {"end-cut.png", picture.substr(0, picture.size() - 20), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeFile(folder + c.name, c.bytes));
        UrlDownManager* queue = makeQueue();
        // Nothing listens there: a file that does not count is fetched, and that fails.
        queue->addDownItem(std::string("http://127.0.0.1:9/icon/") + c.name, folder, c.name);
        // down() is never called in this test, so the count, the job and the removal of an
        // unusable file all result from addDownItem() alone.
        EXPECT_EQ(queue->getFinishedCount(), c.counts ? 1 : 0);
        EXPECT_EQ(queue->getJobs().size(), c.counts ? 0u : 1u);
        EXPECT_EQ(std::filesystem::exists(folder + c.name), c.counts) << "a file that does not count is removed";
        queue->removeFromParent();
    }
}

}  // namespace
