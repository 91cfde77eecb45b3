// A crowded chat stage (the chat's two avatars and four more at 0.4, mid-script) drawn by the
// renderer against the same quads drawn the straightforward way with plain cairo: two mipmap
// levels of each shrunken part mixed by weight in a group. The pictures, saved and read back,
// differ by at most 2 levels in all but 0.1% of their pixels, and a second frame at the same
// scale (mixes kept from the first) draws the same picture again.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/app/Director.h"
#include "engine/node/Scene.h"
#include "engine/render/CairoRenderer.h"
#include "engine/render/Image.h"
#include "src/avatar/BaseArmature.h"
#include "src/data/UserDataList.h"
#include "src/stage/AnimationLayer.h"
#include "src/stage/ChatScene.h"
#include "tests/support/QuadReplay.h"
#include "tests/support/StageTestFixture.h"

namespace {

constexpr int kW = 720, kH = 1280;
const engine::Color4B kClear(0, 0, 0, 255);

class StageMixedLevelsTest : public StageTestFixture {
protected:
    std::vector<engine::DrawnQuad> record(engine::Image& frame) {
        std::vector<engine::DrawnQuad> quads;
        engine::CairoRenderer renderer(frame, 1, 1, kH);
        renderer.setRecording(&quads);
        renderer.clear(kClear);
        scene->visit(renderer, engine::AffineTransform::IDENTITY);
        return quads;
    }

    static engine::Image savedAndRead(const engine::Image& image, const std::string& name) {
        const std::string folder = std::string(MOREKA_BINARY_DIR) + "/stage/";
        std::filesystem::create_directories(folder);
        engine::Image back;
        EXPECT_TRUE(image.savePNG(folder + name));
        EXPECT_TRUE(back.loadPNG(folder + name));
        return back;
    }
};

}  // namespace

TEST_F(StageMixedLevelsTest, CrowdedStageMatchesTheTwoLevelPicture) {
    scene = ChatScene::createScene(kGirl, kBoy);
    engine::Director::getInstance()->replaceScene(scene);
    testsupport::stepFrames(1);
    ASSERT_TRUE(waitForChat(kGirl, kBoy));
    AnimationLayer* stage = AnimationLayer::GetInstance();
    stage->playFirstArmatureAnimation("AnimatonData/animationconfig/chat_hello.xml");
    std::vector<BaseArmature*> small;
    for (int pair = 0; pair < 2; ++pair) {
        BaseArmature* a = BaseArmature::create("girl");
        BaseArmature* b = BaseArmature::create("boy");
        a->setPosition(60 + 300 * pair, 250);
        b->setPosition(160 + 300 * pair, 420);
        for (BaseArmature* x : {a, b}) {
            x->setScale(0.4f);
            stage->addChild(x);
            x->playStandyAnimation();
            small.push_back(x);
        }
        testsupport::stepFrames(1);
        UserDataList::GetInstance()->getUserData(kGirl)->updateArmatureSkin(a);
        UserDataList::GetInstance()->getUserData(kBoy)->updateArmatureSkin(b);
    }
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            for (size_t i = 0; i < small.size(); ++i)
                if (!dressedAs(small[i], i % 2 == 0 ? kGirl : kBoy)) return false;
            return true;
        },
        30.0));
    testsupport::stepFrames(30);

    engine::Image frame(kW, kH);
    const std::vector<engine::DrawnQuad> quads = record(frame);
    size_t mixed = 0;
    for (const engine::DrawnQuad& q : quads) mixed += q.levelCount == 2 ? 1 : 0;
    ASSERT_GT(mixed, 20u) << "the stage should shrink many parts between two levels";

    engine::Image straight(kW, kH), drawn(kW, kH), again(kW, kH);
    testsupport::replayQuads(straight, kClear, quads, testsupport::ReplayLevels::SameLevels);
    testsupport::redrawQuads(drawn, kClear, 1, 1, kH, quads);
    testsupport::redrawQuads(again, kClear, 1, 1, kH, quads);
    const engine::Image a = savedAndRead(straight, "mixed_levels_straight.png");
    const engine::Image b = savedAndRead(drawn, "mixed_levels_drawn.png");

    // Something of the avatars is on the picture, and it is the same on both.
    const testsupport::PictureDifference fromClear = testsupport::comparePictures(a, engine::Image(kW, kH), 0);
    EXPECT_GT(fromClear.beyond, 40000u);
    const testsupport::PictureDifference d = testsupport::comparePictures(a, b, 2);
    EXPECT_LE(d.beyond, d.pixels / 1000) << d.beyond << " pixels differ by more than 2 levels, at most " << d.largest;
    // The exports' atlases have an odd height, whose next level is close rather than exact.
    EXPECT_LE(d.largest, 16);
    const testsupport::PictureDifference second = testsupport::comparePictures(drawn, again, 0);
    EXPECT_EQ(second.beyond, 0u) << "the second frame drew a different picture";
    std::printf("mixed levels: %zu of %zu quads; %zu pixels beyond 2 levels, largest difference %d\n", mixed,
                quads.size(), d.beyond, d.largest);
}
