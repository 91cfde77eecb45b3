// The stage singleton moving between plain engine scenes.
#include <gtest/gtest.h>

#include "engine/app/Director.h"
#include "engine/node/Label.h"
#include "engine/node/Layer.h"
#include "engine/node/Menu.h"
#include "engine/node/MenuItemImage.h"
#include "engine/node/Scene.h"
#include "engine/node/TransitionScene.h"
#include "src/avatar/BaseArmature.h"
#include "src/stage/AnimationLayer.h"
#include "src/stage/ChatScene.h"
#include "tests/support/StageTestFixture.h"

namespace {

class SceneFlowTest : public StageTestFixture {
protected:
    static void runScene(engine::Scene* s) {
        engine::Director::getInstance()->replaceScene(s);
        testsupport::stepFrames(1);
    }

    static ChatScene* chatLayerOf(engine::Scene* s) {
        for (engine::Node* child : s->getChildren())
            if (auto* chat = dynamic_cast<ChatScene*>(child)) return chat;
        return nullptr;
    }
};

}  // namespace

TEST_F(SceneFlowTest, StageMovesToEachNewChatSceneAndKeepsItsAvatars) {
    engine::Scene* firstChat = ChatScene::createScene(kGirl, kBoy);
    engine::Director::getInstance()->replaceScene(firstChat);
    testsupport::stepFrames(1);
    ASSERT_TRUE(waitForChat(kGirl, kBoy));
    BaseArmature* first = AnimationLayer::GetInstance()->getFirstArmature();
    ChatScene* firstLayer = chatLayerOf(firstChat);
    ASSERT_NE(firstLayer, nullptr);

    // The next chat's layer is built while the first chat still runs: it takes the stage over.
    engine::Scene* secondChat = ChatScene::createScene(kGirl, kBoy);
    ChatScene* secondLayer = chatLayerOf(secondChat);
    EXPECT_EQ(AnimationLayer::GetInstance()->getParent(), secondLayer);
    EXPECT_EQ(firstLayer->getChildByName("animationLayer"), nullptr);
    EXPECT_FALSE(log.contains("already has the parent"));
    // The old avatar still stands until the new chat's user data comes.
    EXPECT_EQ(AnimationLayer::GetInstance()->getChildByName("FirstArmature"), first);
    engine::Director::getInstance()->replaceScene(secondChat);
    testsupport::stepFrames(2);
    EXPECT_TRUE(AnimationLayer::GetInstance()->isRunning());
    ASSERT_TRUE(waitForChat(kGirl, kBoy));

    // Leaving the chat: the stage stays in the singleton, off stage, with its avatars.
    engine::Director::getInstance()->replaceScene(engine::Scene::create());
    testsupport::stepFrames(2);
    EXPECT_EQ(AnimationLayer::GetInstance()->getParent(), nullptr);
    EXPECT_NE(AnimationLayer::GetInstance()->getFirstArmature(), nullptr);
    EXPECT_EQ(AnimationLayer::GetInstance()->playFirstArmatureAnimation("AnimatonData/animationconfig/standby.xml"), 1);
}
