#include "tests/zone/ZoneTestFixture.h"

#include "engine/base/FileUtils.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventTouch.h"
#include "engine/node/Node.h"
#include "src/resource/DataManager.h"
#include "src/tools/ToolManager.h"
#include "src/zone/BackGround.h"
#include "src/zone/MainAnimationController.h"
#include "src/zone/ZoneExits.h"
#include "tests/support/ModuleQuiet.h"

namespace {

// The zone's own singletons. Not every registered one: the stage fixture's set-up has just
// filled the dress records, and a record store freed with its batch commit still posted would be
// committed after it is gone.
void resetZoneSingletons() {
    IDSSingleton<MainAnimationController>::ResetForTests();
    IDSSingleton<BackGround>::ResetForTests();
    IDSSingleton<ZoneExits>::ResetForTests();
    IDSSingleton<ToolManager>::ResetForTests();
}

}  // namespace

void ZoneTestFixture::SetUp() {
    StageTestFixture::SetUp();
    if (HasFatalFailure()) return;
    resetZoneSingletons();
    // Start-up appends the writable path to the search paths: downloaded pictures load by
    // their relative names.
    engine::FileUtils::getInstance()->addSearchPath(dir.path());
}

void ZoneTestFixture::TearDown() {
    EXPECT_TRUE(downloadsSettle());
    testsupport::stepFrames(2);
    testsupport::resetEngine();
    resetZoneSingletons();
    StageTestFixture::TearDown();
}

void ZoneTestFixture::runScene(engine::Scene* s) {
    engine::Director::getInstance()->replaceScene(s);
    testsupport::stepFrames(1);
}

void ZoneTestFixture::tap(const engine::Vec2& from, const engine::Vec2& to) {
    using Code = engine::EventTouch::EventCode;
    engine::EventDispatcher* touches = engine::Director::getInstance()->getEventDispatcher();
    touches->injectTouch(Code::BEGAN, from);
    testsupport::stepFrames(1);
    touches->injectTouch(Code::MOVED, to);
    touches->injectTouch(Code::ENDED, to);
    testsupport::stepFrames(1);
}

engine::Vec2 ZoneTestFixture::centreOf(engine::Node* node) {
    const engine::Size size = node->getContentSize();
    return node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
}

bool ZoneTestFixture::downloadsSettle(double seconds) { return testsupport::waitUntilQuiet(seconds); }
