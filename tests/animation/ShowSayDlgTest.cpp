#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/node/Label.h"
#include "engine/node/Scale9Sprite.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "tests/animation/ScriptFixture.h"
#include "tests/support/LogLines.h"

namespace {

const char* const kLongText = "Hello there, this line is far wider than the bubble";

class ShowSayDlgTest : public ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        // A picture wider than 0.8 of its height: 100 by 60 points.
        ASSERT_TRUE(engine::Image(100, 60).savePNG(dir.path() + "bubble.png"));
    }
    void TearDown() override {
        engine::TextureCache::getInstance()->removeAllTextures();
        ScriptFixture::TearDown();
    }

    // The eight parameters, with the given colour, seconds and position texts.
    std::string sayItem(const std::string& picture, const std::string& colour = "255,0,10",
                        const std::string& seconds = "1.5,9", const std::string& position = "10,120") {
        return itemXml(1, "showSayDlg", {picture, kLongText, "", "20", "5", colour, seconds, position});
    }

    testsupport::TempDir dir;
};

TEST_F(ShowSayDlgTest, showsABubbleAtNormalSizeThatShrinksBackAfterItsSeconds) {
    load(sayItem(dir.path() + "bubble.png"), {1});
    StandInController* node = place(0, 0);
    node->setScale(2);
    ASSERT_TRUE(play(node));
    testsupport::stepFrames(1);
    ASSERT_EQ(node->getChildrenCount(), 1u);
    engine::Node* container = node->getChildren()[0];
    EXPECT_EQ(container->getPosition(), engine::Vec2(10, 120));
    ASSERT_EQ(container->getChildrenCount(), 2u);
    auto* bubble = dynamic_cast<engine::Scale9Sprite*>(container->getChildren()[0]);
    auto* label = dynamic_cast<engine::Label*>(container->getChildren()[1]);
    ASSERT_NE(bubble, nullptr);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(bubble->getLocalZOrder(), 0);
    EXPECT_EQ(label->getLocalZOrder(), 1);

    // The text wraps at font size times width factor, in its colour.
    EXPECT_EQ(label->getString(), kLongText);
    EXPECT_FLOAT_EQ(label->getDimensions().width, 100);
    EXPECT_GT(label->getStringNumLines(), 1);
    EXPECT_EQ(label->getTextColor(), engine::Color4B(255, 0, 10, 255));
    // Caps of 0.4 of the width, 40 points; the picture is only 60 high, so the top and bottom
    // caps take half of it each.
    EXPECT_EQ(bubble->getCapInsets(), engine::Rect(40, 30, 20, 0));
    EXPECT_EQ(bubble->getContentSize(),
              engine::Size(label->getContentSize().width + 80, label->getContentSize().height + 80));

    // Up to 1/s in 0.2 s, shown for 1.5 s, down in 0.2 s, then the bubble picture goes.
    stepSeconds(0.25);
    EXPECT_FLOAT_EQ(container->getScale(), 0.5f);
    stepSeconds(1.25);
    EXPECT_FLOAT_EQ(container->getScale(), 0.5f);
    stepSeconds(0.5);
    EXPECT_FLOAT_EQ(container->getScale(), 0);
    testsupport::stepFrames(1);
    ASSERT_EQ(node->getChildrenCount(), 1u);
    ASSERT_EQ(container->getChildrenCount(), 1u);
    EXPECT_EQ(container->getChildren()[0], label);
}

// A bubble on a mirrored avatar mirrors itself back, so its text reads the right way, and
// follows the avatar when it turns while the bubble shows.
TEST_F(ShowSayDlgTest, textReadsTheRightWayOnAMirroredAvatar) {
    load(sayItem(dir.path() + "bubble.png"), {1});
    StandInController* node = place(0, 0);
    node->setRotation3D(0, 180, 0);
    ASSERT_TRUE(play(node));
    testsupport::stepFrames(1);
    ASSERT_EQ(node->getChildrenCount(), 1u);
    engine::Node* container = node->getChildren()[0];
    EXPECT_EQ(container->getRotation3DY(), 180);
    EXPECT_EQ(container->getRotation3DX(), 0);
    node->setRotation3D(0, 0, 0);
    testsupport::stepFrames(1);
    EXPECT_EQ(container->getRotation3DY(), 0);
}

TEST_F(ShowSayDlgTest, showsNothingWhenItCannot) {
    struct Case {
        const char* name;
        std::string item;
        float scale;
        std::string line;  // the one log line, or empty for none
    };
    const std::string picture = dir.path() + "bubble.png";
    const Case cases[] = {
        {"seven parameters", itemXml(1, "showSayDlg", {picture, "hi", "", "20", "5", "255,0,0", "1"}), 1,
         "action item 1 \"showSayDlg\" has 7 parameters, needs 8: it does nothing"},
        {"a colour of two pieces", sayItem(picture, "255,0"), 1,
         "action item 1 \"showSayDlg\" lacks pieces of its colour, seconds or position: it shows nothing"},
        {"no seconds", sayItem(picture, "255,0,0", ","), 1,
         "action item 1 \"showSayDlg\" lacks pieces of its colour, seconds or position: it shows nothing"},
        {"a position of one piece", sayItem(picture, "255,0,0", "1", "10"), 1,
         "action item 1 \"showSayDlg\" lacks pieces of its colour, seconds or position: it shows nothing"},
        {"a node scaled to nothing", sayItem(picture), 0, ""},
        {"a picture that does not load", sayItem(dir.path() + "absent.png"), 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.item, {1});
        StandInController* node = place(0, 0);
        node->setScale(c.scale);
        testsupport::LogCapture log;
        ASSERT_TRUE(play(node));
        stepSeconds(0.5);
        EXPECT_EQ(node->getChildrenCount(), 0u);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
        if (!c.line.empty()) {
            EXPECT_EQ(countShown(log, c.line), 1u);
        }
        scene->removeAllChildren();
    }
}

TEST_F(ShowSayDlgTest, aPictureHigherThanWideKeepsItsInsets) {
    ASSERT_TRUE(engine::Image(50, 100).savePNG(dir.path() + "tall.png"));
    load(sayItem(dir.path() + "tall.png", "0,0,0", "1", "0,0"), {1});
    StandInController* node = place(0, 0);
    ASSERT_TRUE(play(node));
    testsupport::stepFrames(1);
    ASSERT_EQ(node->getChildrenCount(), 1u);
    auto* bubble = dynamic_cast<engine::Scale9Sprite*>(node->getChildren()[0]->getChildren()[0]);
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->getCapInsets(), engine::Rect(20, 20, 10, 60));
}

}  // namespace
