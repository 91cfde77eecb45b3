// Leaving the dress-up zone while replies, downloads and a capture are still on their way:
// nothing that arrives afterwards reaches the released scene (run under the address sanitizer).
#include <gtest/gtest.h>

#include <functional>

#include "engine/base/WeakRef.h"
#include "src/popup/ShareWindow.h"
#include "tests/zone/ZoneSceneFixture.h"

namespace {

using Touch = engine::Widget::TouchEventType;

class ZoneLeaveTest : public ZoneSceneFixture {};

}  // namespace

TEST_F(ZoneLeaveTest, WorkInFlightFindsTheZoneGone) {
    const int kDelayMs = 200;
    const struct {
        const char* what;
        const char* slowPath;
        bool openFirst;  // wait for the whole opening before the work starts
        std::function<void(ZoneScene*)> start;
        const char* missing = "";  // answers 404 meanwhile
    } cases[] = {
        // Pictures first: once fetched they are on disk for the cases after. The type icons are
        // missing until their own case, so that case finds them still to fetch.
        {"the dress icons", "/comm/icon/dress", false, nullptr, "/comm/icon/type"},
        {"the type icons", "/comm/icon/type", false, nullptr},
        {"the user info", "/sync/userinfo.html", false, nullptr},
        {"the user shows", "/mkShow/getUserShows.html", false, nullptr},
        {"a background package", "/comm/res/1001", true,
         [](ZoneScene* zone) {
             chooseType(zone, 10);
             tapDress(zone, 1001);
         }},
        {"a type's pages", "/mkShow/getlist.html", true,
         [](ZoneScene* zone) { zone->onTouchListBtn(nullptr, Touch::ENDED, 2); }},
        {"a buy reply", "/mkShow/buyShow.html", true,
         [](ZoneScene* zone) { zone->onTouchShopBoxSuccessCallBack({501}); }},
        {"a save reply", "/mkShow/saveShow.html", true, [](ZoneScene* zone) { zone->onTouchShopBoxSaveCallBack({}); }},
        {"a thumbnail check", "/mkShow/getSmallImage.html", true,
         [](ZoneScene* zone) { zone->uploadArmaturePng(nullptr, Touch::ENDED); }},
        {"a screenshot", "", true, [](ZoneScene* zone) { zone->onTouchScreenCapture(nullptr, Touch::ENDED); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        restartSession();
        ZoneScene* zone = nullptr;
        if (c.openFirst) {
            zone = openZone();
            ASSERT_NE(zone, nullptr);
        }
        if (*c.slowPath) delayReplies(c.slowPath, kDelayMs, 1);
        if (*c.missing) ASSERT_TRUE(server->setFault(testsupport::DevServerFault::withStatus(c.missing, 404)));
        if (!zone) {
            runScene(ZoneScene::createScene());
            zone = runningLayer<ZoneScene>();
            ASSERT_NE(zone, nullptr);
            // The steps before the slow one answer.
            ASSERT_TRUE(testsupport::waitUntil([&] { return log.contains(c.slowPath); }, 10));
        }
        if (c.start) c.start(zone);
        engine::WeakRef<ZoneScene> gone(zone);
        // Leave at once: the director ends the zone on the next frame.
        runScene(engine::Scene::create());
        testsupport::stepFrames(1);
        ASSERT_TRUE(gone.expired());
        // What was on its way arrives now and is dropped.
        ASSERT_TRUE(downloadsSettle());
        testsupport::stepFrames(2);
        EXPECT_EQ(runningLayer<ZoneScene>(), nullptr);
        EXPECT_FALSE(log.contains("zone: the purchase was refused"));
    }
}
