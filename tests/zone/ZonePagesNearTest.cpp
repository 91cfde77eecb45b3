// A zone of 2,000 dresses (250 of the first type, 32 pages): only the current page and its
// neighbours hold icons; turning page by page to the last page and back shows every icon with its
// picture while the live texture bytes stay flat, and leaving with pages half built and
// downloads running reaches nothing that has gone (run under the address sanitizer).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

#include "engine/base/WeakRef.h"
#include "engine/node/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/Layout.h"
#include "engine/ui/PageView.h"
#include "src/data/DressTypeData.h"
#include "src/data/ZoneData.h"
#include "src/net/MKHttpClient.h"
#include "src/net/MKHttpProtocl.h"
#include "src/resource/DataManager.h"
#include "src/resource/UrlDownManager.h"
#include "tests/zone/SyntheticCatalogue.h"
#include "tests/zone/ZoneSceneFixture.h"

namespace {

constexpr int kDresses = 2000;
const char* const kIconPrefix = "/comm/icon/dress/";

class ZonePagesNearTest : public ZoneSceneFixture {
protected:
    static void SetUpTestSuite() {
        ZoneSceneFixture::SetUpTestSuite();
        catalogue = std::make_unique<SyntheticCatalogue>(kDresses);
    }
    static void TearDownTestSuite() {
        catalogue.reset();
        ZoneSceneFixture::TearDownTestSuite();
    }
    void SetUp() override {
        ZoneSceneFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(catalogue->use());
    }

    size_t iconRequests() { return requestsUnder(kIconPrefix); }
    size_t requestsUnder(const std::string& prefix) { return catalogue->pathsUnder(prefix).size(); }
    static std::vector<IconDress*> iconsOfPage(ZoneScene* zone, int index) {
        std::vector<IconDress*> found;
        if (engine::Layout* page = zone->getPageDress()->getPage(index))
            for (engine::Node* child : page->getChildren())
                if (auto* icon = dynamic_cast<IconDress*>(child)) found.push_back(icon);
        return found;
    }
    static bool hasQueue(IconDress* icon) {
        for (engine::Node* child : icon->getChildren())
            if (dynamic_cast<UrlDownManager*>(child)) return true;
        return false;
    }
    static std::string pictureOf(IconDress* icon) {
        engine::Sprite* sprite = icon->getIconSprite();
        return sprite && sprite->getTexture()
                   ? engine::TextureCache::getInstance()->getTextureFilePath(sprite->getTexture())
                   : std::string();
    }
    static bool endsWith(const std::string& text, const std::string& tail) {
        return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    }
    // Scrolls to `index` as a swipe does and waits until its pictures are in.
    static void turnTo(ZoneScene* zone, int index) {
        engine::PageView* pages = zone->getPageDress();
        pages->scrollToPage(index);
        // 0.3 s of scrolling at 24 frames a second.
        for (int frame = 0; frame < 12 && pages->isScrolling(); ++frame) testsupport::stepFrames(1);
        ASSERT_FALSE(pages->isScrolling());
        testsupport::stepFrames(1);
        ASSERT_TRUE(downloadsSettle());
        // The last reports posted by the workers are delivered.
        testsupport::stepFrames(1);
    }
    // The pages holding icons.
    static std::set<int> builtPages(ZoneScene* zone) {
        std::set<int> built;
        const int count = static_cast<int>(zone->getPageDress()->getPageCount());
        for (int i = 0; i < count; ++i)
            if (!iconsOfPage(zone, i).empty()) built.insert(i);
        return built;
    }
    static std::set<int> near(int index, int count) {
        std::set<int> pages;
        for (int i = std::max(0, index - 1); i <= std::min(count - 1, index + 1); ++i) pages.insert(i);
        return pages;
    }
    static size_t liveTextureBytes() { return engine::TextureCache::getInstance()->getLiveTextureBytes(); }

    static std::unique_ptr<SyntheticCatalogue> catalogue;
};

std::unique_ptr<SyntheticCatalogue> ZonePagesNearTest::catalogue;

}  // namespace

TEST_F(ZonePagesNearTest, TurnedToTheLastPageAndBackEveryShownIconHasItsPictureAndTexturesStayFlat) {
    ASSERT_TRUE(catalogue->server().clearRequests());
    ZoneScene* zone = openZone();
    ASSERT_NE(zone, nullptr);
    engine::PageView* pages = zone->getPageDress();
    const auto pageData = ZoneData::GetInstance()->getOneTypePageData(1);
    const int count = static_cast<int>(pageData.size());
    ASSERT_EQ(count, 32);
    // Every page is there from the opening; only the first two hold icons.
    ASSERT_EQ(static_cast<int>(pages->getPageCount()), count);
    EXPECT_EQ(builtPages(zone), near(0, count));
    // Requests at opening: each type button's two pictures once, and the icons of at most three
    // pages (the catalogue's icons have no sale badges).
    const size_t types = DressTypeData::GetInstance()->getDressTypeMap().size();
    EXPECT_EQ(requestsUnder("/comm/icon/type/"), 2 * types);
    EXPECT_LE(iconRequests(), 3u * 8u);
    EXPECT_EQ(iconRequests(), 16u);

    // A dress tried on on page 5 shows its highlight whenever its page is built.
    const int triedPid = pageData.at(6)[2];
    tapDress(zone, triedPid);
    ASSERT_TRUE(downloadsSettle());
    ASSERT_NE(iconOf(zone, triedPid), nullptr);
    EXPECT_TRUE(iconOf(zone, triedPid)->isSelected());
    turnTo(zone, 0);

    size_t steady = 0, peak = 0;
    std::vector<int> order;
    for (int i = 1; i < count; ++i) order.push_back(i);
    for (int i = count - 2; i >= 0; --i) order.push_back(i);
    for (int index : order) {
        SCOPED_TRACE(index);
        turnTo(zone, index);
        ASSERT_EQ(pages->getCurrentPageIndex(), index);
        EXPECT_EQ(builtPages(zone), near(index, count));
        // Every icon of the built pages has its picture, and no queue is left on it.
        for (int p : near(index, count)) {
            const std::vector<int>& pids = std::next(pageData.begin(), p)->second;
            const std::vector<IconDress*> shown = iconsOfPage(zone, p);
            ASSERT_EQ(shown.size(), pids.size());
            for (IconDress* icon : shown) {
                const int pid = icon->getDressData().pid;
                EXPECT_TRUE(endsWith(pictureOf(icon), "icon/dress/" + std::to_string(pid) + ".png"))
                    << pid << " shows " << pictureOf(icon);
                EXPECT_FALSE(hasQueue(icon)) << pid << " on page " << p;
                EXPECT_EQ(icon->isSelected(), pid == triedPid) << pid;
            }
        }
        // Pictures of pages two or more away have left the texture cache.
        if (index >= 2) {
            for (int pid : pageData.begin()->second)
                EXPECT_EQ(engine::TextureCache::getInstance()->getTextureForKey(
                              ZoneData::GetInstance()->getDressData(pid).iconFile),
                          nullptr)
                    << pid;
        }
        const size_t live = liveTextureBytes();
        if (index == 2) steady = live;
        peak = std::max(peak, live);
    }
    // Three pages of pictures at most, wherever the view is: flat, not growing with the pages
    // seen (all 250 pictures would add over 14 MB).
    ASSERT_GT(steady, 0u);
    EXPECT_LE(peak, steady + steady / 8) << "steady " << steady << " peak " << peak;
    EXPECT_EQ(DataManager::activeWorkers(), 0);
    EXPECT_EQ(builtPages(zone), near(0, count));
}

TEST_F(ZonePagesNearTest, LeftWithPagesHalfBuiltAndDownloadsRunning) {
    // Every icon picture answers slowly: the pages turn and the zone goes while they download.
    testsupport::DevServerFault slow;
    slow.prefix = kIconPrefix;
    slow.delayMs = 150;
    ASSERT_TRUE(catalogue->server().setFault(slow));
    runScene(ZoneScene::createScene());
    ZoneScene* zone = runningLayer<ZoneScene>();
    ASSERT_NE(zone, nullptr);
    ASSERT_TRUE(waitForChain(zone));
    engine::PageView* pages = zone->getPageDress();
    ASSERT_GE(pages->getPageCount(), 8u);
    // Pages built and released while their downloads run.
    for (int index : {1, 2, 3, 4, 6, 5, 7}) {
        pages->setCurrentPageIndex(index);
        testsupport::stepFrames(1);
    }
    EXPECT_EQ(builtPages(zone), near(7, static_cast<int>(pages->getPageCount())));
    EXPECT_GT(DataManager::activeWorkers(), 0) << "downloads still run";
    engine::WeakRef<ZoneScene> gone(zone);
    runScene(engine::Scene::create());
    testsupport::stepFrames(1);
    ASSERT_TRUE(gone.expired());
    ASSERT_TRUE(downloadsSettle());
    ASSERT_TRUE(testsupport::waitUntil([] { return MKHttpClient::GetInstance()->requestsInFlight() == 0; }, 30));
    testsupport::stepFrames(2);
    EXPECT_EQ(runningLayer<ZoneScene>(), nullptr);
}
