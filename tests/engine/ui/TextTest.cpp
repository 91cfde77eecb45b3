/*
 * Checks how a text widget's content size relates to its label and to a fixed text area, and that
 * it takes touches only once they are enabled. Both tests build the text inside the fixture's
 * running scene.
 */
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using engine::Size;
using engine::Text;

class TextTest : public UiFixture {};

TEST_F(TextTest, ContentSizeFollowsTheTextUntilAnAreaIsSet) {
    Text* text = Text::create("gold", "", 24);
    scene->addChild(text);
    const Size shortSize = text->getContentSize();
    EXPECT_GT(shortSize.width, 0);
    EXPECT_GT(shortSize.height, 0);
    text->setString("gold and diamonds");
    EXPECT_GT(text->getContentSize().width, shortSize.width);
    EXPECT_EQ(text->getContentSize(), text->getLabel()->getContentSize());
    text->setContentSize(Size(60, 200));
    EXPECT_EQ(text->getContentSize(), Size(60, 200));
    EXPECT_EQ(text->getTextAreaSize(), Size(60, 200));
    EXPECT_GT(text->getLabel()->getStringNumLines(), 1) << "wraps at the area's width";
    // A zero area lifts the fixed 60 x 200 size, and the widget measures its label again.
    text->setTextAreaSize(Size::ZERO);
    EXPECT_EQ(text->getContentSize(), text->getLabel()->getContentSize());
}

TEST_F(TextTest, IsAWidgetThatIgnoresTouchesByDefault) {
    Text* text = Text::create("7", "", 30);
    text->setPosition(100, 100);
    scene->addChild(text);
    Recorder rec;
    rec.attach(text);
    tap({100, 100});
    EXPECT_TRUE(rec.events.empty());
    text->setTouchEnabled(true);
    // Same point as the first tap, so only the touch setting can explain the click.
    tap({100, 100});
    EXPECT_EQ(rec.count("click"), 1u);
}

}  // namespace
