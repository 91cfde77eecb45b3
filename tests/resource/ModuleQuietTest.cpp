// The tests' wait for a quiet module (tests/support/ModuleQuiet.h) and the condition wait: both
// deliver what other threads posted before they return.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "engine/app/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/node/RenderTexture.h"
#include "engine/node/Scene.h"
#include "src/resource/DataManager.h"
#include "tests/support/ModuleQuiet.h"
#include "tests/support/ResourceTestFixture.h"

namespace {

// Each test leaves one kind of work outstanding, waits, and then checks that its result was
// delivered: nested posts, an HTTP reply, a download job or a texture save. Most first expect
// isQuiet() to be false, so a wait with nothing to do cannot pass. The scene started in SetUp is
// the parent the download job is added to.
class ModuleQuietTest : public ResourceTestFixture {
protected:
    void SetUp() override {
        ResourceTestFixture::SetUp();
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        testsupport::stepFrames(1);
    }

    static engine::Scheduler* scheduler() { return engine::Director::getInstance()->getScheduler(); }

    engine::Scene* scene = nullptr;
};

TEST_F(ModuleQuietTest, ACompletionPostedJustBeforeTheWaitIsDeliveredBeforeItReturns) {
    // Ends at 11 only if both closures ran: the outer one posts the inner one, then adds 1, and
    // the inner one adds 10. A wait that handled just the first round would leave 1.
    int delivered = 0;
    // Posted from another thread, the second by the first as it runs (a completion that reports on).
    std::thread([&] {
        scheduler()->performFunctionInEngineThread(
            [&] { scheduler()->performFunctionInEngineThread([&] { delivered += 10; }), ++delivered; });
    }).join();
    // The join above guarantees that the post has been made by now, so this check does not race
    // with the thread.
    EXPECT_FALSE(testsupport::isQuiet());
    ASSERT_TRUE(testsupport::waitUntilQuiet(5));
    EXPECT_EQ(delivered, 11);
}

TEST_F(ModuleQuietTest, AConditionWaitRunsWhatIsAlreadyPostedBeforeItAnswers) {
    // A worker that posts its report and then counts itself out: the condition is true at once,
    // yet the report must have run when the wait answers.
    std::atomic<bool> workerDone{false};
    bool reported = false;
    std::thread([&] {
        scheduler()->performFunctionInEngineThread([&] { reported = true; });
        workerDone = true;
    }).join();
    // The condition already holds at the first look, so a wait that tested it before running
    // posted work would return with reported still false.
    ASSERT_TRUE(testsupport::waitUntil([&] { return workerDone.load(); }, 5));
    EXPECT_TRUE(reported);
}

TEST_F(ModuleQuietTest, WaitsForAnHttpReplyStillOnTheWay) {
    startServer();
    // The fault's path is matched as a prefix and carries the /comm root, so "/comm/slow" covers
    // the "/slow.txt" served below.
    ASSERT_TRUE(server->setFault(testsupport::DevServerFault::delayed("/comm/slow", 300)));
    serve("/slow.txt", "late");
    int answers = 0;
    auto* request = new engine::HttpRequest();
    request->setUrl(url("/slow.txt"));
    request->setResponseCallback([&answers](engine::HttpClient*, engine::HttpResponse*) { ++answers; });
    engine::HttpClient::getInstance()->send(request);
    // Gives up the reference from new; the test does not touch the request after this.
    request->release();
    EXPECT_FALSE(testsupport::isQuiet());
    ASSERT_TRUE(testsupport::waitUntilQuiet(10));
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(engine::HttpClient::undeliveredCount(), 0u);
}

TEST_F(ModuleQuietTest, WaitsForADownloadJobsFinalReport) {
    serve("/pack/file.bin", std::string(40000, 'x'));
    startServer();
    int successes = 0;
    // No error callback is given, so a failed job shows up as successes staying 0.
    DataManager* job = DataManager::create(url("/pack/file.bin"), writable() + "pack/", nullptr, nullptr,
                                           [&successes] { ++successes; });
    scene->addChild(job);
    job->update();
    EXPECT_FALSE(testsupport::isQuiet());
    ASSERT_TRUE(testsupport::waitUntilQuiet(10));
    EXPECT_EQ(successes, 1);
    EXPECT_FALSE(job->isDownloading());
    EXPECT_EQ(testsupport::downloadJobsBusy(), 0);
}

TEST_F(ModuleQuietTest, RunsAWaitingRenderTextureSave) {
    engine::RenderTexture* texture = engine::RenderTexture::create(4, 4);
    ASSERT_NE(texture, nullptr);
    std::string saved;
    // The call only accepts the save; the path arrives through the callback, which the wait has to
    // let run.
    ASSERT_TRUE(texture->saveToFile("quiet.png", true,
                                    [&saved](engine::RenderTexture*, const std::string& path) { saved = path; }));
    EXPECT_FALSE(testsupport::isQuiet());
    ASSERT_TRUE(testsupport::waitUntilQuiet(5));
    EXPECT_EQ(saved, writable() + "quiet.png");
}

}  // namespace
