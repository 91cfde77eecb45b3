// The animation test menu of the idle scene: one menu however often it moves, and the scenes its
// items open.
#include <gtest/gtest.h>

#include "engine/app/Director.h"
#include "engine/node/Label.h"
#include "engine/node/Layer.h"
#include "engine/node/Menu.h"
#include "engine/node/MenuItemImage.h"
#include "engine/node/Scene.h"
#include "engine/node/TransitionScene.h"
#include "engine/ui/ListView.h"
#include "src/stage/AnimationLayer.h"
#include "src/stage/ChatScene.h"
#include "src/zone/MainAnimationController.h"
#include "src/zone/ZoneScene.h"
#include "src/zone/ZoneShow.h"
#include "tests/zone/ZoneTestFixture.h"

namespace {

class TestMenuTest : public ZoneTestFixture {
protected:
    // A plain scene with one layer, as the idle main scene is built; run at once or by the caller.
    engine::Layer* hostScene(bool run = true) {
        engine::Scene* s = engine::Scene::create();
        engine::Layer* layer = engine::Layer::create();
        s->addChild(layer);
        if (run) runScene(s);
        return layer;
    }
    // Counts direct children only. It shows that repeated moves have not added a second menu.
    static size_t childrenNamed(engine::Node* node, const std::string& name) {
        size_t n = 0;
        for (engine::Node* child : node->getChildren())
            if (child->getName() == name) ++n;
        return n;
    }
    // Looks at direct children only and gives null when none is a chat; the scene itself must not
    // be null.
    static ChatScene* chatLayerOf(engine::Scene* s) {
        for (engine::Node* child : s->getChildren())
            if (auto* chat = dynamic_cast<ChatScene*>(child)) return chat;
        return nullptr;
    }
};

}  // namespace

TEST_F(TestMenuTest, TestMenuMovesBetweenHostsWithOneMenu) {
    MainAnimationController* menuLayer = MainAnimationController::GetInstance();
    // This explicit init and the two showIn calls below must still leave one label and one menu,
    // which the child counts check.
    EXPECT_TRUE(menuLayer->init());
    engine::Layer* firstHost = hostScene();
    menuLayer->showIn(firstHost);
    // A second idle scene is built while the first still runs.
    engine::Layer* secondHost = hostScene(false);
    // The layer has to leave its first host before it joins the second; adding it while it still
    // had a parent is what the "already has the parent" line checked below would show.
    menuLayer->showIn(secondHost);
    EXPECT_EQ(menuLayer->getParent(), secondHost);
    EXPECT_EQ(firstHost->getChildren().size(), 0u);
    // The cast holds because hostScene adds the layer straight to a scene. The menu layer was
    // moved while this scene was not running, so it must start running together with it.
    runScene(static_cast<engine::Scene*>(secondHost->getParent()));
    EXPECT_TRUE(menuLayer->isRunning());
    EXPECT_EQ(childrenNamed(menuLayer, "Menu"), 1u);
    EXPECT_EQ(menuLayer->getChildren().size(), 2u) << "one label and one menu";
    EXPECT_FALSE(log.contains("already has the parent"));

    auto* menu = dynamic_cast<engine::Menu*>(menuLayer->getChildByName("Menu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getPosition(), engine::Vec2(0, 0));
    EXPECT_EQ(menu->getLocalZOrder(), 5);
    // Tags do not follow the order on screen: from left to right the items are 2, 1, 3, 4, 5, at x
    // = 50, 130, 210, 290, 370, which is 80 apart.
    const struct {
        int tag;
        float x;
    } buttons[] = {{1, 130}, {2, 50}, {3, 210}, {4, 290}, {5, 370}};
    ASSERT_EQ(menu->getChildren().size(), 5u);
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.tag);
        engine::Node* item = menu->getChildByTag(b.tag);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->getPosition(), engine::Vec2(b.x, 45));
    }
    // The label is found by its type. With two children in all, one of them the menu, there can be
    // only one.
    engine::Label* label = nullptr;
    for (engine::Node* child : menuLayer->getChildren())
        if (auto* l = dynamic_cast<engine::Label*>(child)) label = l;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "test");
    EXPECT_EQ(label->getSystemFontSize(), 30.0f);
    EXPECT_EQ(label->getPosition(), engine::Vec2(400, 600));
}

TEST_F(TestMenuTest, TestMenuItemsOpenTheirScenes) {
    MainAnimationController* menuLayer = MainAnimationController::GetInstance();
    menuLayer->showIn(hostScene());
    // Taken after the host is run, so that it is the scene the item without an action must leave
    // in place.
    engine::Scene* idle = engine::Director::getInstance()->getRunningScene();
    auto* menu = dynamic_cast<engine::Menu*>(menuLayer->getChildByName("Menu"));
    ASSERT_NE(menu, nullptr);

    // Tag 3 does nothing.
    for (int tag : {3}) {
        SCOPED_TRACE(tag);
        // Calls the item's action directly, without a touch. The static_cast relies on the menu's
        // children being image items.
        static_cast<engine::MenuItemImage*>(menu->getChildByTag(tag))->activate();
        // Longer than the 2 + 14 frames in which the other items finish their fade, so a late
        // change of scene would be seen too.
        testsupport::stepFrames(24);
        EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), idle);
    }
    // Tag 2 fades in half a second to a chat of the test user with itself.
    static_cast<engine::MenuItemImage*>(menu->getChildByTag(2))->activate();
    // Two frames in, the transition is still the running scene; the 14 after that see the fade out
    // and leave the target scene running.
    testsupport::stepFrames(2);
    EXPECT_NE(dynamic_cast<engine::TransitionScene*>(engine::Director::getInstance()->getRunningScene()), nullptr);
    testsupport::stepFrames(14);
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    ASSERT_NE(chatLayerOf(running), nullptr);
    // The animation layer is shared as well and has to hang on the new chat layer.
    EXPECT_EQ(AnimationLayer::GetInstance()->getParent(), chatLayerOf(running));
    ASSERT_TRUE(waitForChat(MainAnimationController::kTestUserId, MainAnimationController::kTestUserId));
}

TEST_F(TestMenuTest, ZoneItemsFadeToTheDressUpZone) {
    MainAnimationController* menuLayer = MainAnimationController::GetInstance();
    for (int tag : {4, 5}) {
        SCOPED_TRACE(tag);
        // In the second round the zone opened by tag 4 is still the running scene, so the shared
        // menu layer is shown in a new host and its menu is looked up again.
        menuLayer->showIn(hostScene());
        auto* menu = dynamic_cast<engine::Menu*>(menuLayer->getChildByName("Menu"));
        ASSERT_NE(menu, nullptr);
        static_cast<engine::MenuItemImage*>(menu->getChildByTag(tag))->activate();
        testsupport::stepFrames(2);
        EXPECT_NE(dynamic_cast<engine::TransitionScene*>(engine::Director::getInstance()->getRunningScene()), nullptr);
        testsupport::stepFrames(14);
        ZoneScene* zone = runningLayer<ZoneScene>();
        ASSERT_NE(zone, nullptr);
        // The chain's last reply (the type list) has come and its icons have been fetched.
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return zone->isChainDone() && zone->getListBtn()->getItems().size() == 10; }, 30));
        // Lets the fetches end within their own round, so that none runs on into the next zone or
        // past the test.
        ASSERT_TRUE(downloadsSettle());
    }
}

TEST_F(TestMenuTest, ZoneShowItemOpensTheTestUsersShowAtOnce) {
    MainAnimationController* menuLayer = MainAnimationController::GetInstance();
    menuLayer->showIn(hostScene());
    auto* menu = dynamic_cast<engine::Menu*>(menuLayer->getChildByName("Menu"));
    ASSERT_NE(menu, nullptr);
    static_cast<engine::MenuItemImage*>(menu->getChildByTag(1))->activate();
    // No transition: the next frame runs the show.
    testsupport::stepFrames(1);
    // Null while another kind of scene runs, so a fade in front of the show would fail here after
    // the single frame.
    auto* show = runningLayer<ZoneShow>();
    ASSERT_NE(show, nullptr);
    // The show must belong to the test user; the figure is dressed later, once the replies are in,
    // hence the wait below.
    EXPECT_EQ(show->getUid(), MainAnimationController::kTestUserId);
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return show->getArmature() && dressedAs(show->getArmature(), kGirl); }, 30));
}
