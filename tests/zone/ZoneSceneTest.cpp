// The dress-up zone: opening, the chain, and the try-on rules as tap sequences.
#include <gtest/gtest.h>

#include <map>

#include "engine/node/Sprite.h"
#include "engine/node/TransitionCrossFade.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Text.h"
#include "src/avatar/BaseArmature.h"
#include "src/popup/Indicator.h"
#include "src/zone/ZoneExits.h"
#include "tests/zone/ZoneSceneFixture.h"

namespace {

class ZoneSceneTest : public ZoneSceneFixture {};

const std::map<int, int> kPlaceholders = {{1, -1}, {2, -2}, {3, -3}, {4, -4}, {5, -5},
                                          {6, -6}, {7, -7}, {8, -8}, {9, -9}};
// The own user's worn dresses as the box holds them after the chain.
const std::map<int, int> kWornBox = {{1, 103}, {2, 204}, {3, 302}, {4, -4}, {5, -5},
                                     {6, 601}, {7, 701}, {8, -8},  {9, -9}};

}  // namespace

TEST_F(ZoneSceneTest, OpensWithPlaceholdersAndTheIndicatorThenShowsTheWornOutfit) {
    delayReplies("/mkShow/getlist.html", 300, 1);
    runScene(ZoneScene::createScene());
    ZoneScene* zone = runningLayer<ZoneScene>();
    ASSERT_NE(zone, nullptr);
    // Before any reply: nine placeholders, a disabled buy button, the indicator up and blocking.
    EXPECT_EQ(zone->getShopBox(), kPlaceholders);
    EXPECT_EQ(zone->getShopBoxNum(), 9);
    EXPECT_FALSE(zone->getBtnBuy()->isEnabled());
    EXPECT_FALSE(zone->getBtnBuy()->isBright());
    Indicator* wait = zone->getWaitLayer();
    ASSERT_NE(wait, nullptr);
    EXPECT_TRUE(wait->isVisible());
    EXPECT_TRUE(wait->isTouchEnabled());
    EXPECT_EQ(wait->getLocalZOrder(), 100);
    EXPECT_EQ(wait->getPosition(), engine::Vec2(0, -340));
    EXPECT_EQ(wait->getContentSize(), engine::Size(720, 620));
    EXPECT_EQ(zone->getArmature(), nullptr);

    ASSERT_TRUE(waitForChain(zone));
    EXPECT_FALSE(wait->isVisible());
    EXPECT_FALSE(wait->isTouchEnabled());
    // The worn dresses enter the box uncounted; the buy button stays as it was.
    EXPECT_EQ(zone->getShopBox(), kWornBox);
    EXPECT_EQ(zone->getBuyDressCount(), 0);
    EXPECT_FALSE(zone->getBtnBuy()->isEnabled());
    BaseArmature* avatar = zone->getArmature();
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(zone->getChildByName("FirstArmature"), avatar);
    EXPECT_EQ(avatar->getLocalZOrder(), 2);
    EXPECT_EQ(avatar->getRoleGender(), "girl");
    EXPECT_EQ(chosen(zone, 1), "103");
    EXPECT_EQ(chosen(zone, 7), "701");
    auto* money = dynamic_cast<engine::Text*>(zone->getChildren()[0]->getChildByName("LabMoney"));
    ASSERT_NE(money, nullptr);
    EXPECT_EQ(money->getString(), "gold:500 \n diamond:60 \n lollipop:12");
    // The first type's pages show; the worn hair is selected.
    EXPECT_EQ(zone->getCurFid(), 1);
    // The pages are built before the worn dresses enter the box, so none is selected yet.
    EXPECT_EQ(selectedPids(zone), std::set<int>{});
    EXPECT_TRUE(log.contains("fid 1 pid 103 isShow 1"));
}

TEST_F(ZoneSceneTest, TryOnRulesAsTapSequences) {
    struct Step {
        int fid;  // the type to show first (0: keep)
        int pid;  // the dress to tap
    };
    const struct {
        const char* what;
        std::vector<Step> steps;
        std::map<int, int> box;             // entries that must hold these values
        int count;                          // buyDressCount
        std::set<int> selected;             // icons selected on the shown page
        std::map<int, std::string> avatar;  // chosen pid text per fid on the avatar
    } cases[] = {
        {"a chosen type-2 dress stays chosen", {{2, 204}}, {{2, 204}}, 0, {204}, {{2, "204"}}},
        {"an unowned type-5 dress goes on", {{5, 501}}, {{5, 501}}, 1, {501}, {{5, "501"}}},
        {"tapped again, a type-5 dress comes off", {{5, 501}, {0, 501}}, {{5, -5}}, 0, {}, {{5, "0"}}},
        {"a one-piece dress over clothes and trousers", {{4, 402}}, {{4, 402}, {2, 204}}, 1, {402}, {{4, "402"}}},
        {"then clothes: the one-piece comes off, the clothes go on",
         {{4, 402}, {2, 201}},
         {{4, -4}, {2, 201}, {3, 302}},
         1,
         {201},
         {{4, "0"}, {2, "201"}}},
        {"a package: the box holds its members and the package",
         {{9, 901}},
         {{1, 103}, {2, 204}, {3, 302}, {6, 601}, {7, -7}, {9, 901}},
         1,
         {901},
         {{1, "103"}, {7, "0"}}},
        {"the package dropped: the worn outfit comes back",
         {{9, 901}, {0, 901}},
         {{1, 103}, {7, 701}, {9, -9}},
         0,
         {},
         {{7, "701"}}},
        {"a single dress while a package is chosen keeps the members",
         {{9, 902}, {5, 501}},
         {{1, 102}, {4, 401}, {5, 501}, {7, 704}, {9, -9}},
         3,
         {501},
         {{5, "501"}, {7, "704"}}},
        {"a background changes the picture, not the avatar", {{10, 1001}}, {{10, 1001}}, 1, {1001}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        restartSession();
        ZoneScene* zone = openZone();
        ASSERT_NE(zone, nullptr);
        for (const Step& s : c.steps) {
            if (s.fid) chooseType(zone, s.fid);
            tapDress(zone, s.pid);
            ASSERT_TRUE(downloadsSettle());
        }
        for (const auto& [fid, pid] : c.box) EXPECT_EQ(zone->getShopBox().at(fid), pid) << "fid " << fid;
        EXPECT_EQ(zone->getBuyDressCount(), c.count);
        EXPECT_EQ(selectedPids(zone), c.selected);
        for (const auto& [fid, pid] : c.avatar) EXPECT_EQ(chosen(zone, fid), pid) << "fid " << fid;
        EXPECT_EQ(zone->getArmature()->getSkinData().count("10"), 0u);
        // The count badge and the buy button follow the count.
        EXPECT_EQ(zone->getNodeBuy()->isVisible(), c.count > 0);
        if (c.count > 0) EXPECT_EQ(zone->getLabNum()->getString(), std::to_string(c.count));
        EXPECT_TRUE(zone->getBtnBuy()->isEnabled());
    }
}

TEST_F(ZoneSceneTest, BackFadesToTheIdleSceneAndLeavingIsNoted) {
    int left = 0;
    engine::Scene* idle = nullptr;
    ZoneExits::GetInstance()->idleScene = [&] { return idle = engine::Scene::create(); };
    ZoneExits::GetInstance()->shopSceneLeft = [&] { ++left; };
    ZoneScene* zone = openZone();
    ASSERT_NE(zone, nullptr);
    tap(centreOf(zone->getBtnBack()));
    ASSERT_NE(idle, nullptr);
    // Half a second of cross-fade (the zone fading out over the idle scene fading in), then the
    // idle scene runs and the zone has left the stage.
    testsupport::stepFrames(6);
    EXPECT_NE(engine::Director::getInstance()->getRunningScene(), idle);
    EXPECT_NE(dynamic_cast<engine::TransitionCrossFade*>(engine::Director::getInstance()->getRunningScene()), nullptr);
    testsupport::stepFrames(8);
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), idle);
    EXPECT_EQ(left, 1);
    // Leaving by any other way is noted as well.
    ASSERT_NE(openZone(), nullptr);
    runScene(engine::Scene::create());
    testsupport::stepFrames(1);
    EXPECT_EQ(left, 2);
    ASSERT_TRUE(downloadsSettle());
}
