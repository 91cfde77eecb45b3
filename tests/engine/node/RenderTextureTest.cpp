#include <gtest/gtest.h>

#include "engine/app/Director.h"
#include "engine/base/FileUtils.h"
#include "engine/node/LayerColor.h"
#include "engine/node/RenderTexture.h"
#include "engine/node/Sprite.h"
#include "engine/render/Texture2D.h"
#include "tests/support/RenderTestUtil.h"
#include "tests/support/TestSupport.h"

using namespace engine;
using namespace rendertest;

namespace {

// A render texture of 40x40 with a red 10x10 square at (5, 25) and a blue one at (20, 5).
RenderTexture* drawnTexture() {
    RenderTexture* rt = RenderTexture::create(40, 40);
    LayerColor* red = LayerColor::create(Color4B(255, 0, 0, 255), 10, 10);
    red->setPosition(5, 25);
    LayerColor* blue = LayerColor::create(Color4B(0, 0, 255, 255), 10, 10);
    blue->setPosition(20, 5);
    rt->begin();
    rt->visitNode(red);
    rt->visitNode(blue);
    rt->end();
    return rt;
}

}  // namespace

TEST(RenderTextureTest, SavedPictureHasTheDrawnPixelsOnATransparentBackground) {
    RenderTexture* rt = drawnTexture();
    int calls = 0;
    std::string savedPath;
    RenderTexture* sender = nullptr;
    ASSERT_TRUE(rt->saveToFile("shot.png", Image::Format::PNG, true, [&](RenderTexture* r, const std::string& path) {
        ++calls;
        sender = r;
        savedPath = path;
    }));
    EXPECT_EQ(calls, 0);  // not before the frame
    testsupport::stepFrames(1);
    ASSERT_EQ(calls, 1);
    EXPECT_EQ(sender, rt);
    EXPECT_EQ(savedPath, FileUtils::getInstance()->getWritablePath() + "shot.png");

    Image back;
    ASSERT_TRUE(back.loadPNG(savedPath));
    ASSERT_EQ(back.width(), 40);
    ASSERT_EQ(back.height(), 40);
    EXPECT_EQ(at(back, 10, 30), RED);
    EXPECT_EQ(at(back, 25, 10), BLUE);
    EXPECT_EQ(at(back, 0, 0), 0u);
    EXPECT_EQ(at(back, 30, 30), 0u);
    EXPECT_EQ(at(back, 4, 30), 0u);
    testsupport::stepFrames(1);
    EXPECT_EQ(calls, 1);
}

TEST(RenderTextureTest, FailedWriteStillCallsBackAndLogs) {
    testsupport::LogCapture logs;
    RenderTexture* rt = drawnTexture();
    std::string savedPath;
    rt->saveToFile("no/such/folder/shot.png", true, [&](RenderTexture*, const std::string& path) { savedPath = path; });
    testsupport::stepFrames(1);
    EXPECT_EQ(savedPath, FileUtils::getInstance()->getWritablePath() + "no/such/folder/shot.png");
    EXPECT_FALSE(FileUtils::getInstance()->isFileExist(savedPath));
    EXPECT_TRUE(logs.contains("cannot write"));
}

// The frame loop ending before the save's frame drops the save: no callback, and the render
// texture it kept alive goes with it.
TEST(RenderTextureTest, SaveDroppedByTheEndOfTheFrameLoopReleasesTheTexture) {
    AutoreleasePool::getInstance()->clear();
    const long live = Ref::liveCount();
    int calls = 0;
    ASSERT_TRUE(drawnTexture()->saveToFile("late.png", Image::Format::PNG, true,
                                           [&](RenderTexture*, const std::string&) { ++calls; }));
    Director::getInstance()->end();
    EXPECT_EQ(Ref::liveCount(), live);
    testsupport::stepFrames(1);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(FileUtils::getInstance()->isFileExist(FileUtils::getInstance()->getWritablePath() + "late.png"));
}

// Crops the sprite of one render texture with a texture rectangle (y counted from the bottom,
// like a framebuffer) and draws it into a second render texture of the cropped size.
TEST(RenderTextureTest, CroppedSpriteDrawnIntoASecondTextureHasTheCroppedSizeAndPixels) {
    RenderTexture* a = drawnTexture();
    Sprite* sprite = a->getSprite();
    sprite->setAnchorPoint(Vec2::ZERO);
    sprite->setTextureRect(Rect(2, 22, 16, 16));  // around the red square
    RenderTexture* b = RenderTexture::create(16, 16);
    ASSERT_NE(b, nullptr);
    b->begin();
    b->visitNode(sprite);
    b->end();
    Image crop = b->newImage();
    EXPECT_EQ(crop.width(), 16);
    EXPECT_EQ(crop.height(), 16);
    Image whole = a->newImage();
    // Design point (x, y) of b is (2 + x, 22 + y) of a.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(at(crop, x + 0.5f, y + 0.5f), at(whole, 2.5f + x, 22.5f + y)) << x << "," << y;
    EXPECT_EQ(at(crop, 8, 8), RED);
    EXPECT_EQ(at(crop, 1, 1), 0u);
    EXPECT_EQ(RenderTexture::create(0, 5), nullptr);
}

TEST(RenderTextureTest, BeginDoesNotClearAndBeginWithClearDoes) {
    RenderTexture* rt = drawnTexture();
    rt->begin();
    rt->end();
    EXPECT_EQ(at(rt->newImage(), 10, 30), RED);
    rt->beginWithClear(0, 1, 0, 1);
    rt->end();
    EXPECT_EQ(at(rt->newImage(), 10, 30), GREEN);
    rt->clear(0, 0, 0, 0);
    EXPECT_EQ(at(rt->newImage(), 10, 30), 0u);
}
