/*
 * Drives a running zone scene for the tests: opens it, switches dress types, taps icons and reads
 * back what the avatar wears. Opening waits for the data chain, then the type buttons, then the
 * downloads, and the other helpers expect a zone in that settled state. Icon lookups walk the
 * pages built at that moment, so a result holds only until the pages are rebuilt.
 */
#include "tests/zone/ZoneSceneFixture.h"

#include <algorithm>

#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"
#include "src/avatar/BaseArmature.h"
#include "src/data/DressTypeData.h"
#include "src/data/UserDataList.h"
#include "src/data/ZoneData.h"
#include "src/popup/Indicator.h"
#include "src/resource/DataManager.h"

ZoneScene* ZoneSceneFixture::openZone() {
    runScene(ZoneScene::createScene());
    ZoneScene* zone = runningLayer<ZoneScene>();
    EXPECT_NE(zone, nullptr);
    if (!zone || !waitForChain(zone)) return nullptr;
    const bool ready = testsupport::waitUntil(
                           [&] {
                               const size_t types = DressTypeData::GetInstance()->getDressTypeMap().size();
                               // Without the zero check, an empty type map would equal an empty
                               // button list and zero answered icons, and the wait would end at
                               // once.
                               if (types == 0 || zone->getListBtn()->getItems().size() != types) return false;
                               // Every button's two icon fetches answered (the current one is then
                               // disabled).
                               return zone->getTypeIconsAnswered() == static_cast<int>(types);
                           },
                           30) &&
                       downloadsSettle();
    EXPECT_TRUE(ready) << "the type list did not settle";
    return ready ? zone : nullptr;
}

// The order matters: the old scene is replaced and its downloads settle before the server is
// reseeded, so its late requests don't mix with the next case. The log is cleared last to drop
// lines written on the way. A failed ASSERT leaves only this function, not the calling test.
void ZoneSceneFixture::restartSession() {
    runScene(engine::Scene::create());
    testsupport::stepFrames(1);
    ASSERT_TRUE(downloadsSettle());
    ASSERT_TRUE(server->reset());
    IDSSingleton<UserDataList>::ResetForTests();
    log.clear();
}

bool ZoneSceneFixture::waitForChain(ZoneScene* zone, double seconds) {
    const bool done = testsupport::waitUntil([&] { return zone->isChainDone(); }, seconds);
    EXPECT_TRUE(done) << "the data chain did not end";
    return done;
}

void ZoneSceneFixture::chooseType(ZoneScene* zone, int fid) {
    // Calls the handler directly with no sender, so neither the button's position nor its enabled
    // state matters.
    zone->onTouchListBtn(nullptr, engine::Widget::TouchEventType::ENDED, fid);
    EXPECT_TRUE(testsupport::waitUntil([&] { return !zone->getWaitLayer()->isVisible(); }, 30));
    EXPECT_TRUE(downloadsSettle());
}

std::vector<IconDress*> ZoneSceneFixture::icons(ZoneScene* zone) {
    std::vector<IconDress*> found;
    if (!zone->getPageDress()) return found;
    for (engine::Layout* page : zone->getPageDress()->getPages())
        for (engine::Node* child : page->getChildren())
            if (auto* icon = dynamic_cast<IconDress*>(child)) found.push_back(icon);
    return found;
}

IconDress* ZoneSceneFixture::iconOf(ZoneScene* zone, int pid) {
    for (IconDress* icon : icons(zone))
        if (icon->getDressData().pid == pid) return icon;
    return nullptr;
}

std::set<int> ZoneSceneFixture::selectedPids(ZoneScene* zone) {
    std::set<int> pids;
    for (IconDress* icon : icons(zone))
        if (icon->isSelected()) pids.insert(icon->getDressData().pid);
    return pids;
}

void ZoneSceneFixture::tapDress(ZoneScene* zone, int pid) {
    engine::PageView* pages = zone->getPageDress();
    if (!iconOf(zone, pid)) {
        // Only the pages near the current one hold icons: turn to the dress's page first.
        int index = 0;
        for (const auto& [number, pids] : ZoneData::GetInstance()->getOneTypePageData(zone->getCurFid())) {
            // Pages are turned by position from 0, not by the entry's key: a pid found in the
            // third entry gives index 2.
            if (std::find(pids.begin(), pids.end(), pid) != pids.end()) pages->setCurrentPageIndex(index);
            ++index;
        }
        testsupport::stepFrames(1);
    }
    // Looked up again because turning the page may have just built the icon.
    IconDress* icon = iconOf(zone, pid);
    ASSERT_NE(icon, nullptr) << "no icon of " << pid;
    const auto& all = pages->getPages();
    // An icon can already exist on a neighbouring page, so its own page is made current before the
    // touch.
    for (size_t i = 0; i < all.size(); ++i)
        if (icon->getParent() == all[i]) pages->setCurrentPageIndex(static_cast<int>(i));
    testsupport::stepFrames(1);
    // Taken after the frame step, so the centre is measured where the turned page now lies.
    engine::Vec2 at =
        icon->convertToWorldSpace(engine::Vec2(icon->getContentSize().width / 2, icon->getContentSize().height / 2));
    tap(at);
}

std::string ZoneSceneFixture::chosen(ZoneScene* zone, int fid) {
    const auto& skins = zone->getArmature()->getSkinData();
    auto it = skins.find(std::to_string(fid));
    return it == skins.end() ? std::string() : it->second;
}
