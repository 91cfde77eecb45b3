/*
 * Drives a Button with simulated touches and checks what it shows and reports. The buttons go into
 * the fixture's scene at a known place, so touches at fixed points hit or miss them. The look (the
 * state) and the picture on screen are checked apart, because a state without its own picture
 * falls back to the normal one. Pictures are told apart by the file path the TextureCache holds
 * for the shown texture.
 */
#include "engine/node/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Button.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using engine::Button;
using engine::Vec2;
using Look = Button::Look;

class ButtonTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // The three state pictures share one size and `other` has a different one, so a changed
        // size or scale shows that `other` was loaded.
        normal = writePicture("normal.png", 80, 40);
        pressed = writePicture("pressed.png", 80, 40);
        disabled = writePicture("disabled.png", 80, 40);
        other = writePicture("other.png", 60, 30);
    }

    // Centred at (200, 200): its rectangle spans (160, 180) to (240, 220).
    Button* addButton(const std::string& n, const std::string& p, const std::string& d) {
        Button* b = Button::create(n, p, d);
        b->setPosition(200, 200);
        scene->addChild(b);
        return b;
    }

    // Which file the shown picture came from ("" when nothing is shown).
    static std::string shownFile(Button* b) {
        // Asks the cache for the path, which works as the pictures were loaded from files. The
        // result can be compared directly with what writePicture returned.
        engine::Sprite* s = b->getShownRenderer();
        if (!s || !s->isVisible() || !s->getTexture()) return "";
        return engine::TextureCache::getInstance()->getTextureFilePath(s->getTexture());
    }

    std::string normal, pressed, disabled, other;
};

TEST_F(ButtonTest, TakesTheNormalPicturesSizeAndIsTouchEnabled) {
    Button* b = addButton(normal, pressed, disabled);
    EXPECT_EQ(b->getContentSize(), engine::Size(80, 40));
    EXPECT_EQ(b->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_TRUE(b->isTouchEnabled());
    // From here the size no longer follows the picture: loading the 60 pixel wide one changes the
    // renderer's scale, not the button.
    b->setContentSize(engine::Size(160, 20));
    b->loadTextureNormal(other);
    EXPECT_EQ(b->getContentSize(), engine::Size(160, 20)) << "a set size stays";
    EXPECT_FLOAT_EQ(b->getShownRenderer()->getScaleX(), 160.0f / 60.0f);
}

TEST_F(ButtonTest, ShowsThePictureOfItsState) {
    struct Case {
        const char* name;
        bool enabled, bright, held;
        bool withPressed, withDisabled;
        Look look;
        int shown;  // 0 normal, 1 pressed, 2 disabled picture
    };
    const Case cases[] = {
        {"idle", true, true, false, true, true, Look::NORMAL, 0},
        {"held", true, true, true, true, true, Look::PRESSED, 1},
        {"held, no pressed picture", true, true, true, false, true, Look::PRESSED, 0},
        {"disabled", false, true, false, true, true, Look::DISABLED, 2},
        {"not bright", true, false, false, true, true, Look::DISABLED, 2},
        {"not bright, held", true, false, true, true, true, Look::DISABLED, 2},
        {"disabled, empty disabled picture", false, true, false, true, false, Look::DISABLED, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Button* b = addButton(normal, c.withPressed ? pressed : "", c.withDisabled ? disabled : "");
        b->setEnabled(c.enabled);
        b->setBright(c.bright);
        // The press lands on the button's centre and is not released yet, so the look is read
        // while the button is held.
        if (c.held) touch(Code::BEGAN, {200, 200});
        EXPECT_EQ(b->getLook(), c.look);
        const std::string files[] = {normal, pressed, disabled};
        EXPECT_EQ(shownFile(b), files[c.shown]);
        // Ends the open touch and takes the button away, so the next case starts with no finger
        // down and no second button at the same spot.
        if (c.held) touch(Code::CANCELLED, {200, 200});
        b->removeFromParent();
    }
}

TEST_F(ButtonTest, PicturesCanBeReplacedAtRunTime) {
    Button* b = addButton(normal, pressed, "");
    b->setBright(false);
    EXPECT_EQ(shownFile(b), normal);
    // The button is not bright, so the new disabled picture must appear at once, without another
    // change of state.
    EXPECT_TRUE(b->loadTextureDisabled(other));
    EXPECT_EQ(shownFile(b), other);
    // An empty name counts as success: it removes the picture, and the normal one stands in again.
    EXPECT_TRUE(b->loadTextureDisabled(""));
    EXPECT_EQ(shownFile(b), normal);
    b->setBright(true);
    EXPECT_TRUE(b->loadTextureNormal(other));
    EXPECT_EQ(shownFile(b), other);
    // No size was set on this button, so it follows the new picture.
    EXPECT_EQ(b->getContentSize(), engine::Size(60, 30));
    // A picture that cannot be loaded leaves the one there.
    testsupport::LogCapture log;
    EXPECT_FALSE(b->loadTextureNormal(dir.path() + "missing.png"));
    EXPECT_EQ(shownFile(b), other);
    EXPECT_TRUE(log.contains("missing.png"));
}

TEST_F(ButtonTest, ClicksOnlyWhenReleasedOnItAndEnabled) {
    struct Case {
        const char* name;
        bool enabled;
        Vec2 release;
        bool cancel;
        size_t clicks;
    };
    // The button spans 160 to 240 across and 180 to 220 up, so (230, 215) is still on it and (250,
    // 200) is 10 to the right.
    const Case cases[] = {
        {"released inside", true, {230, 215}, false, 1},
        {"released outside", true, {250, 200}, false, 0},
        {"cancelled", true, {200, 200}, true, 0},
        {"disabled", false, {200, 200}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Button* b = addButton(normal, pressed, disabled);
        b->setEnabled(c.enabled);
        Recorder rec;
        rec.attach(b);
        touch(Code::BEGAN, {200, 200});
        touch(Code::MOVED, c.release);
        touch(c.cancel ? Code::CANCELLED : Code::ENDED, c.release);
        EXPECT_EQ(rec.count("click"), c.clicks);
        // ENDED is reported just for a release on the button, so it goes hand in hand with the
        // click.
        EXPECT_EQ(rec.count("ENDED"), c.clicks);
        if (!c.enabled) {
            // A disabled button reports nothing at all, not even the BEGAN of the press.
            EXPECT_TRUE(rec.events.empty());
        }
        b->removeFromParent();
    }
}

TEST_F(ButtonTest, TitleSitsInTheMiddle) {
    Button* b = addButton(normal, "", "");
    b->setTitleText("buy");
    b->setTitleFontSize(18);
    b->setTitleColor(engine::Color4B(10, 20, 30, 255));
    EXPECT_EQ(b->getTitleText(), "buy");
    // Half of 80x40, in the button's own coordinates, not the scene's.
    EXPECT_EQ(b->getTitleLabel()->getPosition(), Vec2(40, 20));
    EXPECT_EQ(b->getTitleLabel()->getTextColor(), engine::Color4B(10, 20, 30, 255));
    EXPECT_FLOAT_EQ(b->getTitleLabel()->getSystemFontSize(), 18);
}

}  // namespace
