#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/app/Director.h"
#include "engine/base/RefPtr.h"
#include "engine/base/WeakRef.h"
#include "engine/node/LayerColor.h"
#include "engine/node/Scene.h"
#include "engine/node/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutLoader.h"
#include "src/popup/BasePopLayer.h"
#include "src/popup/ConfirmWindow.h"
#include "src/popup/Indicator.h"
#include "src/popup/ShareWindow.h"
#include "src/popup/ShopWindow.h"
#include "tests/support/LogLines.h"
#include "tests/support/PopupFixture.h"

namespace {

class BasePopLayerTest : public PopupFixture {
protected:
    // A button behind the pop-ups, in a corner no window covers with a button of its own.
    engine::Button* behindButton(int* clicks) {
        engine::Button* button = engine::Button::create("ui/pop/btn_grey.png");
        // A gtest ASSERT returns without a value, so it cannot stand in a method that returns a
        // pointer. The caller asserts on the null instead.
        EXPECT_NE(button, nullptr);
        if (!button) return nullptr;
        button->setPosition(60, 60);
        // The listener keeps the raw pointer, so the counter must outlive the button.
        button->addClickEventListener([clicks](engine::Ref*) { ++*clicks; });
        scene->addChild(button);
        return button;
    }

    // Has to run before a ConfirmWindow is created from this path. The names confirm and cancel
    // are the ones the tests look up in the panel.
    void writeConfirmLayout() {
        const std::string path = overrideFolder() + "csb/PopLayer/Confirm.csb";
        // An ofstream does not create missing folders, so they are made first.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // when the method returns.
        std::ofstream(path)
            << R"({"type":"Node","name":"Confirm","size":[400,300],"children":[)"
               R"({"type":"Button","name":"confirm","position":[100,60],"size":[120,60],"normal":"ui/pop/btn_pink.png"},)"
               R"({"type":"Button","name":"cancel","position":[300,60],"size":[120,60],"normal":"ui/pop/btn_grey.png"}]})";
    }
};

}  // namespace

// Every pop-up takes the touches meant for what lies behind it; the indicator with its touches
// switched off (as the zone hides it) lets them through, and so does any pop-up once removed.
TEST_F(BasePopLayerTest, PopUpsBlockTapsBehindThem) {
    writeConfirmLayout();
    const std::string photo = generated() + "app/ui/bg_01.png";
    // Each entry holds a function rather than a pop-up, so a pop-up is made only in its own turn,
    // after the one before it has been removed.
    struct Case {
        const char* name;
        std::function<BasePopLayer*()> make;
    } cases[] = {
        {"plain", [] { return BasePopLayer::createScene(); }},
        {"indicator", [] { return static_cast<BasePopLayer*>(Indicator::create()); }},
        {"confirm", [] { return static_cast<BasePopLayer*>(ConfirmWindow::createScene("csb/PopLayer/Confirm.csb")); }},
        {"shop",
         [] {
             ShopValue value;
             value.pids = {kDiamonds30};
             return static_cast<BasePopLayer*>(ShopWindow::createScene("csb/PopLayer/ShopLayer.csb", value));
         }},
        {"share", [photo] { return static_cast<BasePopLayer*>(ShareWindow::createScene(photo)); }},
    };
    int clicks = 0;
    engine::Button* button = behindButton(&clicks);
    ASSERT_NE(button, nullptr);
    const engine::Vec2 at = centreOf(button);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BasePopLayer* popup = c.make();
        ASSERT_NE(popup, nullptr);
        // A pop-up placed by its anchor and still at the origin is moved to the middle of the 720
        // by 1280 screen. With a middle anchor at the origin, a full-size one would reach only to
        // x 360 and y 640.
        if (popup->isIgnoreAnchorPointForPosition() == false && popup->getPosition() == engine::Vec2())
            popup->setPosition(360, 640);
        // The higher z-order puts the pop-up in front of the button, which was added with the
        // default order.
        scene->addChild(popup, 10);
        // Six frames are 0.25 s, longer than the 0.2 s pop-in.
        testsupport::stepFrames(6);
        // The counter is reset once per case, so the expected values build up: 0 while blocked, 1
        // with touches off, 2 after removal.
        clicks = 0;
        tap(at);
        EXPECT_EQ(clicks, 0) << "a tap reached the button behind the pop-up";
        popup->setTouchEnabled(false);
        tap(at);
        EXPECT_EQ(clicks, 1) << "with its touches off the pop-up lets taps through";
        // Touches go back on before the removal, so the last tap gets through because the pop-up
        // is gone and not because it was switched off.
        popup->setTouchEnabled(true);
        popup->removeFromParent();
        testsupport::stepFrames(1);
        tap(at);
        EXPECT_EQ(clicks, 2) << "the removed pop-up still takes taps";
    }
}

TEST_F(BasePopLayerTest, DimmingLayerCoversTheWindowAndResizesInPlace) {
    BasePopLayer* popup = BasePopLayer::createScene();
    ASSERT_NE(popup, nullptr);
    scene->addChild(popup);
    auto* dim = dynamic_cast<engine::LayerColor*>(popup->getChildByName("layercolor"));
    ASSERT_NE(dim, nullptr);
    EXPECT_EQ(dim->getLocalZOrder(), 0);
    EXPECT_EQ(dim->getColor(), engine::Color3B(0, 0, 0));
    EXPECT_EQ(dim->getOpacity(), 128);
    EXPECT_EQ(dim->getContentSize(), engine::Size(720, 1280));
    // With the middle anchor, this position and size cover exactly x 0 to 720 and y 0 to 1280.
    EXPECT_EQ(dim->getPosition(), engine::Vec2(360, 640));
    EXPECT_EQ(dim->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    EXPECT_TRUE(popup->isTouchEnabled());
    EXPECT_TRUE(popup->isSwallowsTouches());

    // Both the pop-up and its dimming layer take the new size. At 620 high and still centred on y
    // 640, the dimming spans y 330 to 950.
    popup->setLayerConentSize(engine::Size(720, 620));
    EXPECT_EQ(dim->getContentSize(), engine::Size(720, 620));
    EXPECT_EQ(popup->getContentSize(), engine::Size(720, 620));
    EXPECT_EQ(dim->getPosition(), engine::Vec2(360, 640)) << "the dimming stays at the middle of the visible area";
}

// 0.2 s is 4.8 frames: after 4 frames the animation still runs, after 5 it is over.
TEST_F(BasePopLayerTest, PanelPopsInAndShrinksAwayWithThePopUp) {
    BasePopLayer* popup = BasePopLayer::createScene();
    // Without this reference the pop-up could be destroyed on removal, and getParent() below would
    // read a dead object.
    engine::RefPtr<BasePopLayer> held(popup);  // to look at it once removed
    engine::Node* panel = engine::Node::create();
    popup->addChild(panel);
    scene->addChild(popup);
    popup->popLayer(panel);
    // The scale is already 0 before any frame runs, so the panel is never drawn at full size
    // first.
    EXPECT_EQ(panel->getScale(), 0);
    testsupport::stepFrames(4);
    EXPECT_GT(panel->getScale(), 0.5f);
    EXPECT_LT(panel->getScale(), 1);
    testsupport::stepFrames(1);
    EXPECT_EQ(panel->getScale(), 1);

    // The shrink takes the same 0.2 s. After 4 frames, 0.167 s, the pop-up is still in the scene;
    // the fifth frame reaches 0.208 s and takes it out.
    popup->removePopLayer(panel);
    testsupport::stepFrames(4);
    EXPECT_EQ(popup->getParent(), scene) << "removed before the 0.2 s were over";
    EXPECT_LT(panel->getScale(), 0.5f);
    testsupport::stepFrames(1);
    EXPECT_EQ(popup->getParent(), nullptr) << "the whole pop-up goes, not only its panel";
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(BasePopLayerTest, IndicatorTurnsOncePerThreeSeconds) {
    Indicator* indicator = Indicator::create();
    ASSERT_NE(indicator, nullptr);
    engine::RefPtr<Indicator> held(indicator);
    scene->addChild(indicator);
    EXPECT_EQ(indicator->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    EXPECT_FALSE(indicator->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(indicator->getContentSize(), engine::Size(720, 1280));
    engine::Sprite* spinner = nullptr;
    for (engine::Node* child : indicator->getChildren())
        if (auto* s = dynamic_cast<engine::Sprite*>(child)) spinner = s;
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->getPosition(), engine::Vec2(360, 640));
    // 36 frames at 24 per second are 1.5 s, half of a three-second turn.
    testsupport::stepFrames(36);  // 1.5 s
    EXPECT_NEAR(spinner->getRotation(), 180, 0.01);
    testsupport::stepFrames(36);
    // The remainder accepts a full turn whether it reads as 360 or has gone back to 0.
    EXPECT_NEAR(std::fmod(spinner->getRotation(), 360.0f), 0, 0.01);
    indicator->removeIndicator();
    // No frame is stepped in between: the indicator must be out of the scene when the call
    // returns.
    EXPECT_EQ(indicator->getParent(), nullptr);
}

// The confirm window's buttons end their touches and do nothing else: it stays until its owner
// removes it.
TEST_F(BasePopLayerTest, ConfirmWindowButtonsDoNothingAndTheWindowStays) {
    writeConfirmLayout();
    ConfirmWindow* window = ConfirmWindow::createScene("csb/PopLayer/Confirm.csb");
    ASSERT_NE(window, nullptr);
    scene->addChild(window);
    testsupport::stepFrames(6);
    ASSERT_NE(window->getPanel(), nullptr);
    // The panel must be at full scale before the taps, because the buttons' places on screen
    // depend on it.
    EXPECT_EQ(window->getPanel()->getScale(), 1);
    for (const char* name : {"confirm", "cancel"}) {
        auto* button = dynamic_cast<engine::Button*>(window->getPanel()->getChildByName(name));
        ASSERT_NE(button, nullptr) << name;
        tap(centreOf(button));
    }
    // Twelve frames are 0.5 s, enough for a 0.2 s shrink to finish had a button started one.
    testsupport::stepFrames(12);
    EXPECT_EQ(window->getParent(), scene);
    EXPECT_TRUE(log.texts().empty());
}

// A layout that cannot be loaded makes no window (it could never be closed); the loader's line
// names the file.
TEST_F(BasePopLayerTest, WindowsWithoutTheirLayoutAreNotMade) {
    ShopValue value;
    value.pids = {kDiamonds30};
    EXPECT_EQ(ConfirmWindow::createScene("csb/PopLayer/Missing.csb"), nullptr);
    EXPECT_EQ(ShopWindow::createScene("csb/PopLayer/Missing.csb", value), nullptr);
    EXPECT_EQ(ShareWindow::createScene("csb/PopLayer/Missing.csb", "x.png"), nullptr);
    // One line for each of the three windows.
    EXPECT_EQ(log.count("csb/PopLayer/Missing.csb"), 3u);
}

// A pop-up taken away without clean-up while its panel shrinks: the panel's sequence ends
// without reaching the pop-up that is gone.
TEST_F(BasePopLayerTest, ShrinkEndingAfterThePopUpIsGoneDoesNothing) {
    BasePopLayer* popup = BasePopLayer::createScene();
    engine::Node* panel = engine::Node::create();
    popup->addChild(panel);
    scene->addChild(popup);
    testsupport::stepFrames(1);
    // The weak reference shows whether the pop-up still lives without keeping it alive.
    engine::WeakRef<BasePopLayer> watch(popup);
    popup->removePopLayer(panel);
    popup->removeFromParentAndCleanup(false);
    testsupport::stepFrames(1);
    EXPECT_FALSE(watch) << "released with its parent";
    // With the frame before, seven frames or 0.29 s have passed since the shrink began, so its 0.2
    // s end lies within these steps.
    testsupport::stepFrames(6);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

// A layout without one of the buttons makes the window without it, after one line.
TEST_F(BasePopLayerTest, ConfirmWindowWithoutAButton) {
    writeConfirmLayout();
    // Comes after the full layout is written, so that only the cancel button is absent from the
    // file the window loads.
    writeLayoutWithout("csb/PopLayer/Confirm.csb", "cancel");
    ConfirmWindow* window = ConfirmWindow::createScene("csb/PopLayer/Confirm.csb");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(shownLines(log), std::vector<std::string>{"layout csb/PopLayer/Confirm.csb has no node cancel"});
    EXPECT_NE(window->getPanel()->getChildByName("confirm"), nullptr);
}
