// The dress-up zone, headless at 720 by 1280 on one core, against a real moreka-devserver:
// - one frame (update and draw) of the zone with the standby avatar, a full page of icons and
//   the type list, and one frame while a page turns, beside the avatar's armature update alone
//   (goal: the frame under 15 ms);
// - opening the zone, from init to the first page's icons shown, with 200, 2,000 and 20,000
//   dresses (the content generator's synthetic catalogue), beside the data ingest of the same
//   replies alone (the two dress-list requests and their parses). Goal: the scene's part adds at
//   most 1x the ingest (ratio at most 2), and the cost grows linearly with the dresses.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/RatioBench.h"
#include "content/ContentGenerator.h"
#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/armature/Armature.h"
#include "engine/base/FileUtils.h"
#include "engine/node/Scene.h"
#include "engine/render/GlesDevice.h"
#include "engine/ui/Layout.h"
#include "engine/ui/PageView.h"
#include "src/avatar/BaseArmature.h"
#include "src/avatar/MKItemDataManager.h"
#include "src/common/MKSettings.h"
#include "src/data/ZoneData.h"
#include "src/net/MKHttpProtocl.h"
#include "src/popup/IconDress.h"
#include "src/resource/DataManager.h"
#include "src/resource/UrlDownManager.h"
#include "src/zone/ZoneScene.h"
#include "tests/support/DevServer.h"
#include "tests/support/SingletonReset.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr double kFrameGoalMs = 15;
constexpr double kOpenGoal = 2.0;

std::string generated() { return std::string(MOREKA_BINARY_DIR) + "/content/generated/"; }

// The opening and the ingest wait by yielding, not sleeping: a sleep would add up to a
// millisecond to every round trip, and the zone's chain has twice the ingest's round trips, so
// the ratio would measure the sleeps, not the work.
constexpr bool kYieldOnly = true;

bool settled() {
    int quiet = 0;
    return testsupport::waitUntil(
        [&] {
            quiet = DataManager::activeWorkers() == 0 ? quiet + 1 : 0;
            return quiet >= 3;
        },
        120);
}

// Every module singleton fresh (the record stores reopen under the new writable path).
void freshModule(const std::string& writable) {
    // Posted work (the record store's batched commit) runs before the stores go.
    testsupport::stepFrames(1);
    testsupport::resetSingletons();
    engine::FileUtils::getInstance()->setWritablePath(writable);
    engine::FileUtils::getInstance()->setSearchPaths({generated() + "app/", writable});
    MKItemData::MKItemDataManager::GetInstance()->loadModelBoneData("AnimatonData/bone.xml");
}

void pointAt(const testsupport::DevServer& server) {
    MKSettings& s = MKSettings::current();
    s.apiBaseUrl = server.baseUrl();
    s.downloadBaseUrl = server.baseUrl();
    s.openid = testsupport::kDevAccount.openid;
    s.cert = testsupport::kDevAccount.cert;
    s.driverid = testsupport::kDevAccount.driverid;
    // The whole list of 20,000 dresses is about 11 MB of JSON, over the default reply limit.
    s.maxJsonBytes = 64LL << 20;
    IDSSingleton<MKHttpProtocl>::ResetForTests();
}

ZoneScene* runningZone() {
    engine::Scene* s = engine::Director::getInstance()->getRunningScene();
    if (!s) return nullptr;
    for (engine::Node* child : s->getChildren())
        if (auto* zone = dynamic_cast<ZoneScene*>(child)) return zone;
    return nullptr;
}

// The first page's icons have their pictures: every queue on them has removed itself.
bool firstPageShown(ZoneScene* zone) {
    if (!zone || !zone->isChainDone()) return false;
    engine::PageView* pages = zone->getPageDress();
    if (!pages || pages->getPageCount() == 0) return true;
    for (engine::Node* icon : pages->getPages()[0]->getChildren())
        for (engine::Node* child : icon->getChildren())
            if (dynamic_cast<UrlDownManager*>(child)) return false;
    return true;
}

// Opens a fresh zone and waits for its first page.
bool openZone() {
    engine::Director::getInstance()->replaceScene(ZoneScene::createScene());
    testsupport::stepFrames(1);
    ZoneScene* zone = runningZone();
    return testsupport::waitUntil([&] { return firstPageShown(zone); }, 120, kYieldOnly);
}

// The two dress-list requests of the zone's chain and their parses, nothing else.
bool ingest() {
    bool done = false;
    ZoneData* data = ZoneData::GetInstance();
    data->updateAllDressData(
        [&] { data->updateDressPagsData(testsupport::kDevAccount.uid, 1, 1, [&] { done = true; }); });
    return testsupport::waitUntil([&] { return done; }, 120, kYieldOnly);
}

double armatureUpdateMs(BaseArmature* avatar) {
    std::vector<double> samples;
    for (int i = 0; i < 301; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (engine::Armature* a = avatar->getArmature()) a->update(testsupport::kFrame);
        samples.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(samples.begin(), samples.begin() + 150, samples.end());
    return samples[150];
}

void frame(const std::string& name, BaseArmature* avatar, const std::function<void()>& prepare) {
    const double goal = kFrameGoalMs / std::max(armatureUpdateMs(avatar), 1e-6);
    benchsupport::RatioOptions options;
    options.rounds = 20;
    options.fixedRepeats = 8;
    const benchsupport::RatioResult r = benchsupport::compare(
        name, goal, [] { testsupport::stepFrames(1); },
        [&] {
            if (engine::Armature* a = avatar->getArmature()) a->update(testsupport::kFrame);
        },
        options, prepare);
    char text[160];
    const double ms = r.projectSeconds * 1e3;
    std::snprintf(text, sizeof text, "frame %.2f ms, armature update alone %.3f ms, budget %.0f ms %s", ms,
                  r.referenceSeconds * 1e3, kFrameGoalMs, ms < kFrameGoalMs ? "met" : "NOT met");
    benchsupport::note(name, text);
}

// The same frame drawn through GLES 2 on Mesa (read back into the view's picture), with what a
// warm frame asks of GL. Informative only: software GL on the CPU is not a device.
void glesFrame(BaseArmature* avatar) {
    engine::RenderBackend& backend = engine::Director::getInstance()->getRenderBackend();
    backend.setKind(engine::RendererKind::GLES);
    testsupport::stepFrames(1);
    if (engine::GlesDevice* device = backend.device()) {
        device->counters() = engine::GlesCounters();
        testsupport::stepFrames(1);
        const engine::GlesCounters c = device->counters();
        frame("zone_frame_gles_informative", avatar, nullptr);
        char text[160];
        std::snprintf(text, sizeof text, "a warm frame: %zu GL calls, %zu draw calls, %zu texture uploads", c.glCalls,
                      c.drawCalls, c.textureUploads);
        benchsupport::note("zone_frame_gles", text);
    }
    backend.setKind(engine::RendererKind::CAIRO);
    backend.loseContext();
}

// Frames of the zone on the standard content.
int frames() {
    testsupport::TempDir writable, state;
    testsupport::DevServer server(generated() + "server", state.path());
    if (!server.running()) return 1;
    freshModule(writable.path());
    pointAt(server);
    if (!openZone() || !settled()) return 1;
    ZoneScene* zone = runningZone();
    testsupport::stepFrames(24);
    frame("zone_frame", zone->getArmature(), nullptr);
    glesFrame(zone->getArmature());
    engine::PageView* pages = zone->getPageDress();
    if (pages->getPageCount() < 2) return 1;
    frame("zone_frame_page_turning", zone->getArmature(), [pages] {
        if (!pages->isScrolling()) pages->scrollToPage(pages->getCurrentPageIndex() == 0 ? 1 : 0);
    });
    engine::Director::getInstance()->replaceScene(engine::Scene::create());
    testsupport::stepFrames(2);
    return 0;
}

// Opening the zone with a synthetic catalogue of `dresses`.
int opening(int dresses) {
    testsupport::TempDir content, writable, state;
    content::GenerateReport report;
    content::ContentGenerator::writeServer(content.path(), dresses, report);
    if (!report.error.empty()) {
        std::fprintf(stderr, "content: %s\n", report.error.c_str());
        return 1;
    }
    testsupport::DevServer server(content.path(), state.path());
    if (!server.running()) return 1;
    freshModule(writable.path());
    pointAt(server);
    // A first opening fetches the pictures and packages; the rounds then find them current.
    if (!openZone() || !settled()) return 1;
    benchsupport::RatioOptions options;
    options.rounds = dresses >= 20000 ? 5 : 9;
    options.fixedRepeats = 1;
    const std::string name = "zone_open_" + std::to_string(dresses);
    const benchsupport::RatioResult r = benchsupport::compare(
        name, kOpenGoal, [] { openZone(); }, [] { ingest(); }, options,
        [] {
            engine::Director::getInstance()->replaceScene(engine::Scene::create());
            testsupport::stepFrames(1);
            settled();
        });
    char text[160];
    std::snprintf(text, sizeof text, "open %.1f ms, ingest alone %.1f ms, %.2f us a dress", r.projectSeconds * 1e3,
                  r.referenceSeconds * 1e3, r.projectSeconds * 1e6 / dresses);
    benchsupport::note(name, text);
    engine::Director::getInstance()->replaceScene(engine::Scene::create());
    testsupport::stepFrames(2);
    return 0;
}

}  // namespace

int main() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::Director* director = engine::Director::getInstance();
    testsupport::setUpHeadlessEngine(testsupport::kDesignWidth, testsupport::kDesignHeight);
    director->runWithScene(engine::Scene::create());
    testsupport::stepFrames(1);

    if (frames() != 0) {
        std::fprintf(stderr, "the zone frame benchmark could not open the zone\n");
        return 1;
    }
    // MOREKA_BENCH_ZONE_DRESSES (one number) opens with that catalogue only.
    std::vector<int> sizes{200, 2000, 20000};
    if (const char* only = std::getenv("MOREKA_BENCH_ZONE_DRESSES")) sizes = {std::max(1, std::atoi(only))};
    for (int dresses : sizes) {
        if (opening(dresses) != 0) {
            std::fprintf(stderr, "the zone could not be opened with %d dresses\n", dresses);
            return 1;
        }
    }
    director->end();
    testsupport::stepFrames(1);
    return 0;
}
