/*
 * Surrounds each bridge test with a saved and restored director, on top of the chat stage's
 * fixture. SetUp stores the view and frame interval before the base sets itself up, and TearDown
 * puts them back before the base tears down. The remaining methods look at the running scene and
 * at the requests the server has recorded, so a test can tell what a host command led to.
 */
#include "tests/bridge/BridgeTestFixture.h"

#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/base/FileUtils.h"
#include "engine/node/Scene.h"
#include "src/net/MKHttpProtocl.h"
#include "src/resource/DataManager.h"
#include "tests/support/ModuleQuiet.h"

void BridgeTestFixture::SetUp() {
    engine::Director* director = engine::Director::getInstance();
    _view = director->getOpenGLView();
    // Holds the view for the length of the test, since a test may put another in its place.
    if (_view) _view->retain();
    _interval = director->getAnimationInterval();
    StageTestFixture::SetUp();
    if (HasFatalFailure()) return;
    engine::FileUtils::getInstance()->addSearchPath(dir.path());
}

void BridgeTestFixture::TearDown() {
    engine::Director* director = engine::Director::getInstance();
    // The view goes back while the reference from SetUp still holds it.
    director->setOpenGLView(_view);
    if (_view) _view->release();
    _view = nullptr;
    director->setAnimationInterval(_interval);
    director->setDisplayStats(false);
    StageTestFixture::TearDown();
}

engine::Node* BridgeTestFixture::layerOf(engine::Scene* scene) {
    if (!scene || scene->getChildren().empty()) return nullptr;
    return scene->getChildren().front();
}

engine::Node* BridgeTestFixture::runningModuleLayer() {
    return layerOf(engine::Director::getInstance()->getRunningScene());
}

std::vector<int> BridgeTestFixture::showRequests() {
    std::vector<int> uids;
    for (const auto& r : server->requests()) {
        if (r.path != kUserShowsPath) continue;
        const size_t at = r.target.rfind("&uid=");
        // The 5 skips "&uid=" itself: "...&uid=42" gives 42. A request without it is left out.
        if (at != std::string::npos) uids.push_back(std::atoi(r.target.c_str() + at + 5));
    }
    return uids;
}

bool BridgeTestFixture::settleRequests() {
    // The API requests go out one at a time, in order: once one sent last is answered, those
    // before it are too. Their replies may send more, so again until a round sends nothing else.
    for (int round = 0; round < 20; ++round) {
        const size_t before = server->requests().size();
        bool answered = false;
        IDSSingleton<MKHttpProtocl>::GetInstance()->requestUserShows([&answered](std::string&) { answered = true; },
                                                                     kGirl);
        if (!testsupport::waitUntil([&answered] { return answered; }, 30.0)) return false;
        if (!testsupport::waitUntilQuiet(30.0)) return false;
        testsupport::stepFrames(1);
        // The one extra request is this round's own; more means a reply sent a follow-up.
        if (server->requests().size() == before + 1) return true;
    }
    return false;
}
