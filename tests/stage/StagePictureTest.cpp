// A picture of the chat stage with two dressed avatars mid-script, saved under the build folder
// (stage/chat_stage.png) and checked pixel by pixel after reading it back.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/app/Director.h"
#include "engine/node/Scene.h"
#include "engine/render/Image.h"
#include "src/avatar/BaseArmature.h"
#include "src/stage/AnimationLayer.h"
#include "src/stage/ChatScene.h"
#include "tests/support/CullingCompare.h"
#include "tests/support/RenderTestUtil.h"
#include "tests/support/StageTestFixture.h"

namespace {

class StagePictureTest : public StageTestFixture {};

// Opaque pixels of `image` inside the design rectangle [x0, x1) x [y0, y1) (y up).
int opaqueIn(const engine::Image& image, int x0, int x1, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (rendertest::alphaOf(rendertest::at(image, float(x), float(y))) == 255) ++n;
    return n;
}

}  // namespace

TEST_F(StagePictureTest, TwoDressedAvatarsMidScript) {
    engine::Scene* chat = ChatScene::createScene(kGirl, kBoy);
    engine::Director::getInstance()->replaceScene(chat);
    testsupport::stepFrames(1);
    ASSERT_TRUE(waitForChat(kGirl, kBoy));
    AnimationLayer::GetInstance()->playFirstArmatureAnimation("AnimatonData/animationconfig/chat_hello.xml");
    // Into the first avatar's wave, with its speech bubble up.
    testsupport::stepFrames(30);

    const engine::Image drawn = cullingtest::expectSameWithCullingOff(chat, 720, 1280).first;
    const std::string folder = std::string(MOREKA_BINARY_DIR) + "/stage/";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(drawn.savePNG(folder + "chat_stage.png"));
    engine::Image image;
    ASSERT_TRUE(image.loadPNG(folder + "chat_stage.png"));
    ASSERT_EQ(image.width(), 720);
    ASSERT_EQ(image.height(), 1280);

    // Each avatar stands around its place; the stage has nothing far from them.
    EXPECT_GT(opaqueIn(image, 200, 320, 950, 1150), 2000) << "the first avatar";
    EXPECT_GT(opaqueIn(image, 435, 555, 950, 1150), 2000) << "the second avatar";
    EXPECT_EQ(opaqueIn(image, 0, 720, 0, 300), 0) << "the lower part of the stage stays empty";
}
