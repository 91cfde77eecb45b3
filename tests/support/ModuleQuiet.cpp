#include "tests/support/ModuleQuiet.h"

#include <chrono>
#include <thread>

#include "engine/app/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/network/HttpClient.h"
#include "engine/node/Scene.h"
#include "src/resource/DataManager.h"

namespace testsupport {

namespace {

// A download job of the tree still waiting for its final report.
bool jobDownloadingUnder(engine::Node* node) {
    if (auto* job = dynamic_cast<DataManager*>(node); job && job->isDownloading()) return true;
    for (engine::Node* child : node->getChildren())
        if (jobDownloadingUnder(child)) return true;
    return false;
}

}  // namespace

int downloadJobsBusy() { return DataManager::activeWorkers(); }

bool isQuiet() {
    engine::Director* director = engine::Director::getInstance();
    // Workers first: a worker posts its report before it counts itself out, so once none is
    // counted, whatever it posted is seen by the check of the posted queue below.
    if (downloadJobsBusy() > 0) return false;
    if (engine::HttpClient::undeliveredCount() > 0) return false;
    if (director->getScheduler()->hasFunctionsPosted()) return false;
    if (director->hasAfterDrawWork()) return false;
    engine::Scene* running = director->getRunningScene();
    return running == nullptr || !jobDownloadingUnder(running);
}

bool waitUntilQuiet(double seconds) {
    using Clock = std::chrono::steady_clock;
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    engine::Director* director = engine::Director::getInstance();
    for (;;) {
        director->runPendingWork();
        if (isQuiet()) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace testsupport
