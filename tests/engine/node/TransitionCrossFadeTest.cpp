// The cross-fade between two scenes: the old one fading out over the new one fading in, with no
// colour of its own in between, then the new scene running alone.
#include <gtest/gtest.h>

#include "engine/app/GLView.h"
#include "engine/event/EventDispatcher.h"
#include "engine/node/LayerColor.h"
#include "engine/node/TransitionCrossFade.h"
#include "tests/support/CoreFixture.h"

using namespace engine;
using testsupport::stepFrames;

namespace {

Scene* filled(const Color4B& colour) {
    Scene* s = Scene::create();
    s->addChild(LayerColor::create(colour));
    return s;
}

uint32_t framePixel(int x, int y) { return Director::getInstance()->getOpenGLView()->getFrame().pixel(x, y); }
int red(uint32_t p) { return static_cast<int>(p >> 16 & 0xff); }
int green(uint32_t p) { return static_cast<int>(p >> 8 & 0xff); }

class TransitionCrossFadeTest : public CoreFixture {};

}  // namespace

TEST_F(TransitionCrossFadeTest, TheOldSceneFadesOutOverTheNewOneWithNoDarkFrameBetween) {
    Director* director = Director::getInstance();
    // Red above, blue below: the old scene's picture keeps its way up.
    Scene* old = filled(Color4B::RED);
    old->addChild(LayerColor::create(Color4B::BLUE, 720, 320));
    director->replaceScene(old);
    stepFrames(1);
    ASSERT_EQ(framePixel(36, 64), 0xffff0000u);
    ASSERT_EQ(framePixel(36, 120), 0xff0000ffu);

    Scene* target = filled(Color4B::GREEN);
    auto* fade = TransitionCrossFade::create(1.0f, target);
    ASSERT_NE(fade, nullptr);
    director->replaceScene(fade);
    stepFrames(1);
    EXPECT_EQ(director->getRunningScene(), fade);
    EXPECT_FALSE(director->getEventDispatcher()->isEnabled()) << "no touches while it runs";
    // One second at 24 frames: red gives way to green a little each frame, and at every frame
    // the two add up to full brightness (a fade through black would dip to dark half way).
    int lastRed = 256, lastGreen = -1;
    for (int frame = 0; frame < 22; ++frame) {
        SCOPED_TRACE(frame);
        stepFrames(1);
        const uint32_t p = framePixel(36, 64);
        EXPECT_LT(red(p), lastRed);
        EXPECT_GT(green(p), lastGreen);
        EXPECT_NEAR(red(p) + green(p), 255, 3);
        EXPECT_EQ(p & 0xff, 0u);
        const uint32_t below = framePixel(36, 120);
        EXPECT_EQ(red(below), 0);
        EXPECT_NEAR(static_cast<int>(below & 0xff) + green(below), 255, 3);
        lastRed = red(p);
        lastGreen = green(p);
        if (frame == 11) {
            // Half way: both at about half.
            EXPECT_NEAR(red(p), 128, 16);
            EXPECT_NEAR(fade->getProgress(), 0.5f, 0.05f);
        }
    }
    stepFrames(4);
    EXPECT_EQ(director->getRunningScene(), target);
    EXPECT_EQ(framePixel(36, 64), 0xff00ff00u);
    EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
}

TEST_F(TransitionCrossFadeTest, WithoutADurationTheNewSceneRunsAtOnce) {
    Director* director = Director::getInstance();
    Scene* target = filled(Color4B::GREEN);
    director->replaceScene(TransitionCrossFade::create(0, target));
    stepFrames(3);
    EXPECT_EQ(director->getRunningScene(), target);
    EXPECT_EQ(framePixel(36, 64), 0xff00ff00u);
    EXPECT_EQ(TransitionCrossFade::create(0.5f, nullptr), nullptr);
}
