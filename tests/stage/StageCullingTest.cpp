// The chat stage drawn with culling on and off through scripts that move, turn, fade and swap
// the avatars and put up speech bubbles: the same pictures at every sampled frame.
#include <gtest/gtest.h>

#include <string>

#include "engine/app/Director.h"
#include "engine/node/Scene.h"
#include "src/stage/AnimationLayer.h"
#include "src/stage/ChatScene.h"
#include "tests/support/CullingCompare.h"
#include "tests/support/StageTestFixture.h"

namespace {

class StageCullingTest : public StageTestFixture {};

}  // namespace

TEST_F(StageCullingTest, SamePicturesThroughTheScripts) {
    engine::Scene* chat = ChatScene::createScene(kGirl, kBoy);
    engine::Director::getInstance()->replaceScene(chat);
    testsupport::stepFrames(1);
    ASSERT_TRUE(waitForChat(kGirl, kBoy));
    const std::string folder = "AnimatonData/animationconfig/";
    const struct {
        const char* script;
        bool second;
    } scripts[] = {{"chat_hello.xml", false},
                   {"chat_jump.xml", true},
                   {"chat_spin.xml", false},
                   {"chat_fall.xml", true},
                   {"chat_swap.xml", false}};
    for (const auto& s : scripts) {
        SCOPED_TRACE(s.script);
        AnimationLayer* stage = AnimationLayer::GetInstance();
        if (s.second) {
            stage->playSecondArmatureAnimation(folder + s.script);
        } else {
            stage->playFirstArmatureAnimation(folder + s.script);
        }
        for (int f = 0; f < 48; f += 8) {
            SCOPED_TRACE(f);
            testsupport::stepFrames(8);
            cullingtest::expectSameWithCullingOff(chat, 720, 1280);
        }
    }
}
