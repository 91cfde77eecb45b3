// The zone's shop box: what the buy button lists, the price and count badges, the save's ids,
// the capture button, and the thumbnail check with its upload.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/base/FileUtils.h"
#include "engine/node/Label.h"
#include "engine/node/Sprite.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "src/data/UserData.h"
#include "src/data/UserDataList.h"
#include "src/data/ZoneData.h"
#include "src/net/MKBase64.h"
#include "src/popup/IconNode.h"
#include "src/popup/Indicator.h"
#include "src/popup/ShareWindow.h"
#include "src/popup/ShopWindow.h"
#include "src/tools/ToolManager.h"
#include "tests/support/ModuleQuiet.h"
#include "tests/zone/ZoneSceneFixture.h"

namespace {

using Touch = engine::Widget::TouchEventType;

// Each test opens a live ZoneScene, acts on it by taps or direct handler calls, and reads the
// outcome back from the node tree, the log and the list of requests the dev server received. The
// helpers do only the reading, so they can be called at any point between two steps.
class ZoneShopBoxTest : public ZoneSceneFixture {
protected:
    // Only direct children of the zone are searched and the first match wins. Null therefore means
    // that no window of this type hangs on the zone itself, which the tests use to show that
    // nothing opened.
    template <typename T>
    static T* popupOf(ZoneScene* zone) {
        for (engine::Node* child : zone->getChildren())
            if (auto* w = dynamic_cast<T*>(child)) return w;
        return nullptr;
    }
    // The pids come in tile order. A null window and a window without an icon node both give an
    // empty list, so callers assert the window first to tell the cases apart.
    static std::vector<int> tilesOf(ShopWindow* window) {
        std::vector<int> pids;
        if (window && window->getIconNode())
            for (IconDress* tile : window->getIconNode()->getIcons()) pids.push_back(tile->getDressData().pid);
        return pids;
    }
    // Unlike tilesOf, this needs a non-null window. A missing background or tip gives an empty
    // string.
    static std::string titleOf(ShopWindow* window) {
        engine::Node* bg = window->getPanel()->getChildByName("background");
        auto* tip = bg ? dynamic_cast<engine::Text*>(bg->getChildByName("tip")) : nullptr;
        return tip ? tip->getString() : "";
    }
    // The amounts of the price badge in the order shown.
    static std::vector<std::string> badgeOf(ZoneScene* zone) {
        std::vector<std::string> amounts;
        // Children that are not labels are skipped. A zone without the badge gives an empty list,
        // which differs from the three zeros of a badge with nothing to pay.
        if (engine::Node* badge = zone->getChildByName("costPrice"))
            for (engine::Node* child : badge->getChildren())
                if (auto* label = dynamic_cast<engine::Label*>(child)) amounts.push_back(label->getString());
        return amounts;
    }
    // Returns the first request with this path, not the latest, so the request list has to be
    // cleared before the step under test. Without a match the result is empty and a search in it
    // fails the expectation.
    std::string targetOf(const std::string& path) {
        for (const auto& r : server->requests())
            if (r.path == path) return r.target;
        return "";
    }
};

}  // namespace

TEST_F(ZoneShopBoxTest, BuyButtonListsTheChosenDressesThatDifferFromTheSavedOutfit) {
    const struct {
        const char* what;
        bool withOnePiece;
        std::vector<int> tiles;  // empty: nothing opens
        const char* titleKey;
    } cases[] = {
        {"pid 5 for type 7 is left out (the test is pid > 9)", false, {}, ""},
        // The catalogue lacks 5: its tile shows the default record.
        {"with a one-piece dress chosen, pid 5 is listed", true, {402, 0}, "shop_str_2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case opens its own zone in a new session, so dresses put in the box by one case do
        // not count in the next.
        restartSession();
        ZoneScene* zone = openZone();
        ASSERT_NE(zone, nullptr);
        // Only worn dresses: nothing opens.
        zone->onTouchShopBox(nullptr, Touch::ENDED);
        EXPECT_TRUE(log.contains("onTouchShopBox in end"));
        EXPECT_EQ(popupOf<ShopWindow>(zone), nullptr);

        // The one-argument overload below names no type: pid 5 goes to the type chosen here, 7.
        // The two-argument call names its type, 4, itself.
        chooseType(zone, 7);
        zone->addDressToShopBox(5);
        if (c.withOnePiece) zone->addDressToShopBox(4, 402);
        // Only the ended phase counts.
        zone->onTouchShopBox(nullptr, Touch::BEGAN);
        EXPECT_EQ(popupOf<ShopWindow>(zone), nullptr);
        zone->onTouchShopBox(nullptr, Touch::ENDED);
        ShopWindow* window = popupOf<ShopWindow>(zone);
        // Alone, pid 5 fails the test pid > 9, so the second touch opens nothing either. With 402
        // under type 4 the window lists type 4 before type 7: 402, then 0 for the pid the
        // catalogue lacks.
        if (c.tiles.empty()) {
            EXPECT_EQ(window, nullptr);
            continue;
        }
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->getLocalZOrder(), 10);
        EXPECT_EQ(window->getPosition(), engine::Vec2(360, 640));
        EXPECT_EQ(tilesOf(window), c.tiles);
        EXPECT_EQ(titleOf(window), ToolManager::GetInstance()->getLanguage(c.titleKey));
    }
}

TEST_F(ZoneShopBoxTest, BadgesFollowTheUnownedDressesAndTheSaveSendsEveryEntry) {
    ZoneScene* zone = openZone();
    ASSERT_NE(zone, nullptr);
    engine::Node* badge = zone->getChildByName("costPrice");
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->getLocalZOrder(), 10);
    EXPECT_EQ(badge->getPosition(), engine::Vec2(120, 40));
    // Diamonds, lollipops, coins; every amount shown, 0 too.
    EXPECT_EQ(badgeOf(zone), (std::vector<std::string>{"0", "0", "0"}));

    chooseType(zone, 5);
    tapDress(zone, 501);  // 1 lollipop
    chooseType(zone, 8);
    tapDress(zone, 802);  // 30 coins
    EXPECT_EQ(badgeOf(zone), (std::vector<std::string>{"0", "1", "30"}));
    EXPECT_EQ(zone->getLabNum()->getString(), "2");
    EXPECT_TRUE(zone->getNodeBuy()->isVisible());
    // Cutting an owned dress leaves the count.
    zone->cutFidToShopBox(1);
    EXPECT_EQ(zone->getBuyDressCount(), 2);
    zone->cutFidToShopBox(8);
    zone->updateShowBoxBtnState();
    EXPECT_EQ(zone->getBuyDressCount(), 1);
    EXPECT_EQ(badgeOf(zone), (std::vector<std::string>{"0", "1", "0"}));

    // The save of a box in which only type 3 holds a dress sends every entry, placeholders with
    // their sign, in ascending type order; the dressed-skin map takes 0 for a placeholder.
    zone->initDressToShopBox();
    zone->addDressToShopBox(3, 120);
    ASSERT_TRUE(server->clearRequests());
    // The reply is held until the map before it has been checked.
    ASSERT_TRUE(server->setFault(testsupport::DevServerFault::held("/mkShow/saveShow.html")));
    log.clear();
    zone->onTouchShopBoxSaveCallBack({});
    EXPECT_TRUE(log.contains("requestSaveShow"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return requestsTo("/mkShow/saveShow.html") == 1; }, 30));
    EXPECT_NE(targetOf("/mkShow/saveShow.html").find("showStr=-1|-2|120|-4|-5|-6|-7|-8|-9"), std::string::npos)
        << targetOf("/mkShow/saveShow.html");
    const std::map<int, int> skins = UserDataList::GetInstance()->getMyUserData()->getArmatureSkinMap();
    for (int fid = 1; fid <= 9; ++fid) EXPECT_EQ(skins.at(fid), fid == 3 ? 120 : 0) << "fid " << fid;
    ASSERT_TRUE(server->clearFaults());
    // The reply (a refusal: the server has no dress 120) is logged when it arrives.
    ASSERT_TRUE(testsupport::waitUntil([&] { return log.contains("{\"code\":"); }, 30));
    ASSERT_TRUE(downloadsSettle());
}

TEST_F(ZoneShopBoxTest, CaptureButtonSharesAPictureOrAsksToPayFirst) {
    ZoneScene* zone = openZone();
    ASSERT_NE(zone, nullptr);
    // Nothing unpaid: a screenshot of background and avatar, then the share window.
    tap(centreOf(zone->getBtnCapture()));
    testsupport::stepFrames(2);
    ShareWindow* share = popupOf<ShareWindow>(zone);
    ASSERT_NE(share, nullptr);
    EXPECT_EQ(share->getLocalZOrder(), 10);
    // The saved picture sits under "screen/" with a time-stamped name.
    std::vector<std::string> shots;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() + "screen/"))
        shots.push_back(entry.path().filename());
    // Exactly one file also shows that a single tap takes a single picture.
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_GT(shots[0].size(), std::string("screenshot.png").size());
    // "screenshot.png" has 14 characters. The strict size comparison before it shows that
    // something precedes that ending in the name.
    EXPECT_EQ(shots[0].substr(shots[0].size() - 14), "screenshot.png");

    // An unpaid dress: the checkout opens instead, listing every chosen dress.
    share->removeFromParent();
    chooseType(zone, 5);
    tapDress(zone, 501);
    tap(centreOf(zone->getBtnCapture()));
    testsupport::stepFrames(2);
    // The first share window was removed above, so null here means that the second tap opened
    // none.
    EXPECT_EQ(popupOf<ShareWindow>(zone), nullptr);
    ShopWindow* window = popupOf<ShopWindow>(zone);
    ASSERT_NE(window, nullptr);
    // The checkout also lists the five dresses already worn, where the buy button lists only those
    // that differ. The new 501 stands between 302 and 601, and the title is another one too.
    EXPECT_EQ(tilesOf(window), (std::vector<int>{103, 204, 302, 501, 601, 701}));
    EXPECT_EQ(titleOf(window), ToolManager::GetInstance()->getLanguage("shop_str_1"));
}

TEST_F(ZoneShopBoxTest, ThumbnailIsUploadedOnlyWhenTheServerHasNone) {
    const struct {
        const char* what;
        bool replace;
        std::string body;
        bool uploads;
    } cases[] = {
        {"code -2: the thumbnail is captured and uploaded", false, "", true},
        {"code 0: nothing is uploaded", true, MKBase64::GetInstance()->encode("{\"code\":0,\"url\":\"x\"}"), false},
        {"a reply that is not JSON: nothing is uploaded", true, "garbage", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        restartSession();
        ZoneScene* zone = openZone();
        ASSERT_NE(zone, nullptr);
        if (c.replace) {
            ASSERT_TRUE(server->setFault(testsupport::DevServerFault::replaced("/mkShow/getSmallImage.html", c.body)));
        }
        ASSERT_TRUE(server->clearRequests());
        log.clear();
        // No control is bound to the check: it is called with an ended touch.
        zone->uploadArmaturePng(nullptr, Touch::MOVED);
        EXPECT_EQ(requestsTo("/mkShow/getSmallImage.html"), 0u);
        zone->uploadArmaturePng(nullptr, Touch::ENDED);
        ASSERT_TRUE(testsupport::waitUntil([&] { return requestsTo("/mkShow/getSmallImage.html") == 1; }, 30));
        const std::string check = targetOf("/mkShow/getSmallImage.html");
        EXPECT_NE(check.find("sex=0"), std::string::npos) << check;
        EXPECT_NE(check.find("showStr=103|204|302|601|701"), std::string::npos) << check;
        // The reply, the capture on the next frame, then the blocking upload.
        ASSERT_TRUE(
            testsupport::waitUntil([&] { return log.contains("{\"code\":") || log.contains("GetParseError"); }, 30));
        testsupport::stepFrames(2);
        const auto requests = server->requests();
        const testsupport::DevServerRequest* upload = nullptr;
        for (const auto& r : requests)
            if (r.path == "/mkShow/addSmallImage.html") upload = &r;
        if (!c.uploads) {
            EXPECT_EQ(upload, nullptr);
            continue;
        }
        ASSERT_NE(upload, nullptr);
        EXPECT_EQ(upload->method, "POST");
        EXPECT_NE(upload->target.find("sex=0"), std::string::npos);
        EXPECT_NE(upload->target.find("showStr=103|204|302|601|701"), std::string::npos);
        ASSERT_EQ(upload->files.size(), 1u);
        EXPECT_EQ(upload->files[0].name, "files");
        EXPECT_TRUE(log.contains("count the file content len = "));
        EXPECT_TRUE(log.contains("has read Length = "));
        engine::Image thumbnail;
        ASSERT_TRUE(thumbnail.loadPNG(dir.path() + "screen/screen.png"));
        EXPECT_EQ(thumbnail.width(), 288);
        EXPECT_EQ(thumbnail.height(), 512);
        EXPECT_EQ(upload->files[0].size,
                  static_cast<size_t>(std::filesystem::file_size(dir.path() + "screen/screen.png")));
    }
}

TEST_F(ZoneShopBoxTest, TheCheckoutFetchesTheIconOfADressWhosePageWasLeftBeforeItArrived) {
    ZoneScene* zone = openZone();
    ASSERT_NE(zone, nullptr);
    // Every download is held from here: the clothes' icons cannot arrive before their pages go.
    ASSERT_TRUE(server->setFault(testsupport::DevServerFault::held("/comm/")));
    // The fixture's type choice waits for the downloads, which are held: choose without it.
    auto choose = [zone](int fid) {
        zone->onTouchListBtn(nullptr, Touch::ENDED, fid);
        ASSERT_TRUE(testsupport::waitUntil([zone] { return !zone->getWaitLayer()->isVisible(); }, 30));
    };
    choose(2);
    int pid = 0;
    const std::map<int, std::vector<int>> pages = ZoneData::GetInstance()->getOneTypePageData(2);
    ASSERT_FALSE(pages.empty());
    for (int candidate : pages.begin()->second)
        if (candidate != 204) {
            pid = candidate;
            break;
        }
    ASSERT_NE(pid, 0);
    const std::string iconFile = ZoneData::GetInstance()->getDressData(pid).iconFile;
    tapDress(zone, pid);
    choose(3);
    ASSERT_EQ(iconOf(zone, pid), nullptr) << "the clothes' pages are still built";

    zone->onTouchShopBox(nullptr, Touch::ENDED);
    ShopWindow* window = popupOf<ShopWindow>(zone);
    ASSERT_NE(window, nullptr);
    IconDress* tile = nullptr;
    for (IconDress* t : window->getIconNode()->getIcons())
        if (t->getDressData().pid == pid) tile = t;
    ASSERT_NE(tile, nullptr);
    engine::FileUtils* files = engine::FileUtils::getInstance();
    ASSERT_FALSE(files->isFileExist(files->getWritablePath() + iconFile)) << "the held icon arrived";

    ASSERT_TRUE(server->clearFaults());
    ASSERT_TRUE(testsupport::waitUntilQuiet(30.0));
    EXPECT_TRUE(files->isFileExist(files->getWritablePath() + iconFile)) << iconFile;
    ASSERT_NE(tile->getIconSprite(), nullptr);
    EXPECT_EQ(tile->getIconSprite()->getTexture(), engine::TextureCache::getInstance()->getTextureForKey(iconFile));
    EXPECT_NE(tile->getIconSprite()->getTexture(), nullptr);
}
