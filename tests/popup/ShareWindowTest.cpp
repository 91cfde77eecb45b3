/*
 * Checks the share window from opening to closing, with a real picture file standing for a
 * captured screenshot. SetUp() writes that file, open() shows the window in the scene and runs it
 * until it has popped in, and child() reaches the parts to look at or tap. Share buttons are told
 * apart by the line they log, so the tests compare the log and whether the window still has the
 * scene as its parent.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/base/RefPtr.h"
#include "engine/node/Scene.h"
#include "engine/node/Sprite.h"
#include "engine/render/Image.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "src/popup/ShareWindow.h"
#include "tests/support/LogLines.h"
#include "tests/support/PopupFixture.h"

namespace {

class ShareWindowTest : public PopupFixture {
protected:
    void SetUp() override {
        PopupFixture::SetUp();
        // A screenshot as the capture leaves it: a real PNG under the writable path.
        engine::Image shot(288, 512);
        // The image holds one 32-bit value per pixel, 288 * 512 = 147456 of them.
        for (int i = 0; i < 288 * 512; ++i) shot.data()[i] = 0xff3fb36bu;
        picture = dir.path() + "screen/shot.png";
        std::filesystem::create_directories(dir.path() + "screen");
        // A fatal failure in SetUp() keeps the test body from running without its picture.
        ASSERT_TRUE(shot.savePNG(picture));
    }
    ShareWindow* open() {
        ShareWindow* window = ShareWindow::createScene(picture);
        // ASSERT_NE needs a function returning void, so a failure is recorded here and the null
        // goes back to the caller to check.
        EXPECT_NE(window, nullptr);
        if (window) scene->addChild(window, 10);
        testsupport::stepFrames(6);
        return window;
    }
    // "backgorund" is the layout's own spelling and must stay as it is for the lookup to work.
    static engine::Node* child(ShareWindow* w, const char* name) {
        return w->getPanel()->getChildByName("backgorund")->getChildByName(name);
    }

    std::string picture;
};

}  // namespace

// A 720 x 1280 window anchored at its middle and placed at (360, 640) has its corner at 360 - 360
// = 0 and 640 - 640 = 0.
TEST_F(ShareWindowTest, ShowsTheScreenshotTwiceInTheMiddle) {
    ShareWindow* window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getPosition(), engine::Vec2(360, 640));
    EXPECT_EQ(window->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    EXPECT_FALSE(window->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(window->getContentSize(), engine::Size(720, 1280));
    EXPECT_EQ(window->convertToWorldSpace(engine::Vec2(0, 0)), engine::Vec2(0, 0)) << "covers the window";
    EXPECT_EQ(window->getPanel()->getScale(), 1);
    for (const char* name : {"photo", "photo_2"}) {
        auto* photo = dynamic_cast<engine::ImageView*>(child(window, name));
        ASSERT_NE(photo, nullptr) << name;
        EXPECT_EQ(photo->getTextureFile(), picture) << name;
        EXPECT_EQ(photo->getRenderer()->getTexture(), engine::Sprite::create(picture)->getTexture()) << name;
    }
}

// The photos are set while the window is created, so it needs neither the scene nor any frames
// here.
TEST_F(ShareWindowTest, APictureThatCannotBeLoadedLeavesTheLayoutsPhotos) {
    ShareWindow* window = ShareWindow::createScene(dir.path() + "screen/missing.png");
    ASSERT_NE(window, nullptr);
    auto* photo = dynamic_cast<engine::ImageView*>(child(window, "photo"));
    EXPECT_EQ(photo->getTextureFile(), "ui/pop/photo_frame.png");
}

// The share buttons log their network and leave the window up.
TEST_F(ShareWindowTest, ShareButtonsLogAndKeepTheWindow) {
    ShareWindow* window = open();
    ASSERT_NE(window, nullptr);
    for (const char* name : {"qq", "weixin", "weibo"}) {
        log.clear();
        tap(centreOf(child(window, name)));
        // A closing window is gone after five frames, so twelve would reveal a button that closes
        // it.
        testsupport::stepFrames(12);
        EXPECT_EQ(shownLines(log), std::vector<std::string>{name});
        EXPECT_EQ(window->getParent(), scene) << name;
        EXPECT_EQ(window->getPanel()->getScale(), 1) << name;
    }
}

// A touch that begins on a share button and is not released on it is no tap.
TEST_F(ShareWindowTest, ACancelledTouchDoesNothing) {
    ShareWindow* window = open();
    const engine::Vec2 at = centreOf(child(window, "weibo"));
    // Two ways to miss: the touch is cancelled in place, or it is released 300 points above the
    // button. The empty log covers both, and the opening as well.
    touch(engine::EventTouch::EventCode::BEGAN, at);
    touch(engine::EventTouch::EventCode::CANCELLED, at);
    touch(engine::EventTouch::EventCode::BEGAN, at);
    touch(engine::EventTouch::EventCode::MOVED, at + engine::Vec2(0, 300));
    touch(engine::EventTouch::EventCode::ENDED, at + engine::Vec2(0, 300));
    EXPECT_TRUE(log.texts().empty()) << testing::PrintToString(log.texts());
}

TEST_F(ShareWindowTest, CancelRemovesTheWindowAfterTheShrink) {
    ShareWindow* window = open();
    engine::RefPtr<ShareWindow> held(window);  // to look at it once removed
    tap(centreOf(child(window, "cancel")));
    // Four frames leave the window in the scene and the fifth removes it, which pins the length of
    // the shrink from both sides.
    testsupport::stepFrames(4);
    EXPECT_EQ(window->getParent(), scene);
    testsupport::stepFrames(1);
    EXPECT_EQ(window->getParent(), nullptr);
    EXPECT_TRUE(log.texts().empty());
}

TEST_F(ShareWindowTest, AMissingLayoutNodeIsOneLineAndSkipped) {
    for (const char* node : {"photo", "photo_2", "qq", "weixin", "weibo", "cancel"}) {
        SCOPED_TRACE(node);
        writeLayoutWithout(ShareWindow::LAYOUT, node);
        log.clear();
        ShareWindow* window = open();
        ASSERT_NE(window, nullptr);
        // The whole log is compared, so a second complaint about the same node fails too.
        EXPECT_EQ(shownLines(log),
                  std::vector<std::string>{std::string("layout ") + ShareWindow::LAYOUT + " has no node " + node});
        window->removeFromParent();
    }
}
