#include "tests/zone/ZoneTestFixture.h"

#include "engine/base/FileUtils.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventTouch.h"
#include "engine/node/Node.h"
#include "src/resource/DataManager.h"

void ZoneTestFixture::SetUp() {
    StageTestFixture::SetUp();
    if (HasFatalFailure()) return;
    // Start-up appends the writable path to the search paths: downloaded pictures load by
    // their relative names.
    engine::FileUtils::getInstance()->addSearchPath(dir.path());
}

void ZoneTestFixture::TearDown() {
    EXPECT_TRUE(downloadsSettle());
    testsupport::stepFrames(2);
    // The stage fixture resets the engine and every singleton, the zone's among them.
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

bool ZoneTestFixture::downloadsSettle(double seconds) {
    // A worker posts its report before it counts itself out: the reports of the last ones are
    // delivered once no worker was seen across a round of posted work.
    int quiet = 0;
    return testsupport::waitUntil(
        [&] {
            quiet = DataManager::activeWorkers() == 0 ? quiet + 1 : 0;
            return quiet >= 3;
        },
        seconds);
}
