#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/node/Label.h"
#include "engine/node/Scale9Sprite.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "src/tools/ToolManager.h"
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
        // Made now, so what it says when it is made (its language table) is not among a case's lines.
        IDSSingleton<ToolManager>::GetInstance();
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

// On a mirrored avatar only the text turns back, so it reads the right way while the bubble's
// picture (its tail) stays mirrored with the speaker; the text follows the avatar when it turns
// while the bubble shows, and nothing watches the avatar once the bubble has shrunk away.
TEST_F(ShowSayDlgTest, onAMirroredAvatarOnlyTheTextTurnsBack) {
    load(sayItem(dir.path() + "bubble.png"), {1});
    StandInController* node = place(0, 0);
    node->setRotation3D(0, 180, 0);
    ASSERT_TRUE(play(node));
    testsupport::stepFrames(1);
    ASSERT_EQ(node->getChildrenCount(), 1u);
    engine::Node* container = node->getChildren()[0];
    ASSERT_EQ(container->getChildrenCount(), 2u);
    engine::Node* picture = container->getChildren()[0];
    engine::Node* label = container->getChildren()[1];
    ASSERT_NE(dynamic_cast<engine::Label*>(label), nullptr);
    EXPECT_EQ(container->getRotation3DY(), 0);
    EXPECT_EQ(picture->getRotation3DY(), 0);
    EXPECT_EQ(label->getRotation3DY(), 180);
    EXPECT_EQ(label->getRotation3DX(), 0);
    node->setRotation3D(180, 0, 0);
    testsupport::stepFrames(1);
    EXPECT_EQ(label->getRotation3DY(), 0);
    EXPECT_EQ(label->getRotation3DX(), 180);
    EXPECT_TRUE(container->isScheduled("faceText"));

    // Shown 1.5 s plus 0.2 s each way: then the text is left alone.
    stepSeconds(2);
    ASSERT_EQ(container->getChildrenCount(), 1u);
    EXPECT_FALSE(container->isScheduled("faceText"));
    node->setRotation3D(0, 180, 0);
    testsupport::stepFrames(2);
    EXPECT_EQ(label->getRotation3DY(), 0);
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

// Font sizes and texts from the file are clamped, each with its line, so the text's picture is
// sized by what a bubble shows, not by the file.
TEST_F(ShowSayDlgTest, fontSizeAndTextLengthAreClamped) {
    std::string chinese;
    for (int i = 0; i < 600; ++i) chinese += "\xe4\xbd\xa0";  // three bytes a character
    struct Case {
        const char* name;
        std::string text, fontSize;
        float usedSize;
        size_t usedBytes;
        std::vector<std::string> lines;
    };
    const std::string sizeLine = "action item 1 \"showSayDlg\" font size ";
    const std::string textLine = "action item 1 \"showSayDlg\" text longer than 500 characters: the rest is dropped";
    const Case cases[] = {
        {"font size 0", "hi", "0", 6, 2, {sizeLine + "0 out of 6..128: 6 used"}},
        {"font size 1e6", "hi", "1e6", 128, 2, {sizeLine + "1e+06 out of 6..128: 128 used"}},
        {"font size NaN (reads 0)", "hi", "NaN", 6, 2, {sizeLine + "0 out of 6..128: 6 used"}},
        {"a 200,000-character text", std::string(200000, 'a'), "20", 20, 500, {textLine}},
        {"a cut never splits a character", chinese, "20", 20, 1500, {textLine}},
        {"within bounds", "hi", "128", 128, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture log;
        load(itemXml(1, "showSayDlg", {dir.path() + "bubble.png", c.text, "", c.fontSize, "5", "0,0,0", "1", "0,0"}),
             {1});
        StandInController* node = place(0, 0);
        ASSERT_TRUE(play(node));
        testsupport::stepFrames(1);
        EXPECT_EQ(shownLines(log), c.lines);
        ASSERT_EQ(node->getChildrenCount(), 1u);
        auto* label = dynamic_cast<engine::Label*>(node->getChildren()[0]->getChildren()[1]);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getSystemFontSize(), c.usedSize);
        EXPECT_EQ(label->getString().size(), c.usedBytes);
        EXPECT_EQ(label->getString(), c.text.substr(0, c.usedBytes));
        scene->removeAllChildren();
    }
}

// A speaker shows a bounded number of bubbles at once, and those that have shrunk away go when
// another comes, so a script cannot pile bubbles onto its avatar.
TEST_F(ShowSayDlgTest, aSpeakerShowsABoundedNumberOfBubbles) {
    std::string items;
    std::vector<int> ids;
    for (int id = 1; id <= 20; ++id) {
        items += itemXml(id, "showSayDlg", {dir.path() + "bubble.png", "hi", "", "20", "5", "0,0,0", "1", "0,0"});
        ids.push_back(id);
    }
    load(items + itemXml(30, "spawnAction", {"1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10",
                                             "11", "12", "13", "14", "15", "16", "17", "18", "19", "20"}),
         {30});
    StandInController* node = place(0, 0);
    testsupport::LogCapture log;
    ASSERT_TRUE(play(node));
    testsupport::stepFrames(1);
    EXPECT_EQ(node->getChildrenCount(), 16u);
    EXPECT_EQ(countShown(log, "a speaker shows 16 speech bubbles already: another is not shown"), 4u);
    // All shrunk away: the next bubble takes their place.
    stepSeconds(2);
    EXPECT_EQ(node->getChildrenCount(), 16u);
    load(itemXml(1, "showSayDlg", {dir.path() + "bubble.png", "again", "", "20", "5", "0,0,0", "1", "0,0"}), {1});
    ASSERT_TRUE(play(node));
    testsupport::stepFrames(1);
    ASSERT_EQ(node->getChildrenCount(), 1u);
    EXPECT_EQ(dynamic_cast<engine::Label*>(node->getChildren()[0]->getChildren()[1])->getString(), "again");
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
