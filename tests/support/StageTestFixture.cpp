/*
 * Runs stage tests against one server shared by the suite. Each test resets that server, begins
 * the module scope, sets paths and settings, opens a scene and loads the whole dress list before
 * its body starts. The helpers then count requests, wait for the avatars to be dressed, or slow
 * and hold replies through server faults. Teardown lets the module go quiet before the scope ends.
 */
#include "tests/support/StageTestFixture.h"

#include <cstdlib>

#include "engine/app/Director.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Ref.h"
#include "engine/node/Scene.h"
#include "src/avatar/BaseArmature.h"
#include "src/avatar/MKItemDataManager.h"
#include "src/data/UserData.h"
#include "src/data/UserDataList.h"
#include "src/data/ZoneData.h"
#include "src/resource/DataBase.h"
#include "src/resource/DataManager.h"
#include "src/stage/AnimationLayer.h"
#include "tests/support/ModuleQuiet.h"
#include "tests/support/ServerSettings.h"
#include "tests/support/SingletonReset.h"

const char* const kUserInfoPath = "/sync/userinfo.html";
const char* const kUserShowsPath = "/mkShow/getUserShows.html";

std::unique_ptr<testsupport::TempDir> StageTestFixture::stateDir;
std::unique_ptr<testsupport::DevServer> StageTestFixture::server;

std::string StageTestFixture::generated() { return std::string(MOREKA_BINARY_DIR) + "/content/generated/"; }

void StageTestFixture::SetUpTestSuite() {
    // Sound effects play on the silent driver.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The state folder is made before the server that is given its path, and outlives it in
    // TearDownTestSuite().
    stateDir = std::make_unique<testsupport::TempDir>();
    server = std::make_unique<testsupport::DevServer>(generated() + "server", stateDir->path());
}

void StageTestFixture::TearDownTestSuite() {
    server.reset();
    stateDir.reset();
}

void StageTestFixture::SetUp() {
    // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test runs against a
    // dead server.
    ASSERT_TRUE(server->running()) << server->error();
    ASSERT_TRUE(server->reset());
    _scope.begin();

    engine::FileUtils::getInstance()->setWritablePath(dir.path());
    engine::FileUtils::getInstance()->setSearchPaths({generated() + "app/"});
    testsupport::useReferenceServer(server->baseUrl());
    MKItemData::MKItemDataManager::GetInstance()->loadModelBoneData("AnimatonData/bone.xml");

    scene = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(scene);
    testsupport::stepFrames(1);

    // The dress packages are known once the whole dress list has been read, as in the zone.
    bool listed = false;
    ZoneData::GetInstance()->updateAllDressData([&] { listed = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return listed; }, 30.0));
    // The set-up's own writes, requests and log lines are settled and cleared here, so a test's
    // counts start from zero.
    DataBase::GetInstance()->commitPendingWrites();
    ASSERT_TRUE(server->clearRequests());
    log.clear();
}

void StageTestFixture::TearDown() {
    EXPECT_TRUE(testsupport::waitUntilQuiet(30.0));
    _scope.end();
}

size_t StageTestFixture::requestsTo(const std::string& path, const std::string& query) {
    size_t n = 0;
    // The path must match exactly, while the query is a plain substring of the target: "uid=90"
    // would also count a request for uid=9032394.
    for (const auto& r : server->requests())
        if (r.path == path && (query.empty() || r.target.find(query) != std::string::npos)) ++n;
    return n;
}

bool StageTestFixture::dressedAs(BaseArmature* avatar, int uid) {
    UserData* data = UserDataList::GetInstance()->getUserData(uid);
    // An empty show map counts as not dressed; otherwise the loop below would have nothing to
    // check and a wait would end before the user's shows arrived.
    if (!avatar || !data || data->getUserShowMap().empty()) return false;
    const std::map<std::string, std::string>& chosen = avatar->getSkinData();
    const std::map<std::string, std::string>& worn = avatar->getSkinPaths();
    for (const auto& [fid, pid] : data->getArmatureSkinMap()) {
        if (pid == 0) continue;
        const std::string f = std::to_string(fid), p = std::to_string(pid);
        auto c = chosen.find(f);
        auto w = worn.find(f);
        if (c == chosen.end() || c->second != p) return false;
        // Choosing a dress is not enough, its skin path must be in place too: pid 103 needs a path
        // holding "/103" under the same fid.
        if (w == worn.end() || w->second.find("/" + p) == std::string::npos) return false;
    }
    return true;
}

bool StageTestFixture::waitForChat(int uid1, int uid2, double seconds) {
    AnimationLayer* stage = AnimationLayer::GetInstance();
    const bool dressed = testsupport::waitUntil(
        [&] {
            // The avatars are looked up again on every poll, so ones that are created or replaced
            // during the wait are picked up.
            return dressedAs(stage->getFirstArmature(), uid1) && dressedAs(stage->getSecondArmature(), uid2) &&
                   testsupport::downloadJobsBusy() == 0;
        },
        seconds);
    // The standby scripts build the armatures on the next frame.
    testsupport::stepFrames(1);
    return dressed;
}

void StageTestFixture::delayReplies(const std::string& path, int ms, int times) {
    ASSERT_TRUE(server->setFault(testsupport::DevServerFault::delayed(path, ms, times)));
}

void StageTestFixture::holdRepliesFor(const std::string& path, int uid) {
    // The "uid=" text built here must stay the same as in releaseRepliesFor(), which names the
    // held fault by path and text.
    ASSERT_TRUE(server->setFault(testsupport::DevServerFault::heldWhere(path, "uid=" + std::to_string(uid))));
}

void StageTestFixture::releaseRepliesFor(const std::string& path, int uid) {
    ASSERT_TRUE(server->releaseFault(path, "uid=" + std::to_string(uid)));
}
