/*
 * Checks one dress tile, IconDress, from its two layouts through price badge, time marks and
 * selection to the way it takes touches. Tests that only read a tile create it alone and look up
 * its layout children by name; tests that tap it put it in the scene first, so that the touch can
 * reach it. The dress data and the own user's record come from the fixture, so a pid such as
 * kCoins30 fixes the price, charm and ownership expected. What a tap did is read from the tile's
 * state, its callback and the captured log.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/base/WeakRef.h"
#include "engine/node/Label.h"
#include "engine/node/Scene.h"
#include "engine/node/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Text.h"
#include "src/data/UserDataList.h"
#include "src/data/ZoneData.h"
#include "src/popup/IconDress.h"
#include "tests/support/LogLines.h"
#include "tests/support/PopupFixture.h"

namespace {

// Child names as the layouts spell them; a name tidied up here would no longer find its node. The
// missing-node test takes them out of the layouts one at a time.
const char* const kNodes[] = {"SpIcon",  "SpSale",   "SpDay",  "SpDayIsHad",  "ImgBg",     "ImgBgYellow", "SpRed",
                              "LabName", "LabCharm", "LabDay", "LabDayIsHad", "LabForver", "LabHad"};

// The helpers read a finished tile through its node tree, so they see what is drawn and not just
// what the tile says of itself.
class IconDressTest : public PopupFixture {
protected:
    // An absent child counts as not shown, so false alone does not tell hidden from missing; the
    // first test asks for the nodes themselves.
    static bool shown(IconDress* icon, const char* name) {
        engine::Node* node = icon->getRootNode()->getChildByName(name);
        return node && node->isVisible();
    }
    static std::vector<std::string> shownMarks(IconDress* icon) {
        std::vector<std::string> out;
        // The result keeps the order of this list, and expected lists must follow it: an owned
        // dress with a limit gives LabDayIsHad before SpDayIsHad.
        for (const char* name : {"LabDay", "LabDayIsHad", "LabForver", "SpDay", "SpDayIsHad"})
            if (shown(icon, name)) out.push_back(name);
        return out;
    }
    // Finds the amount by its type among the badge's children. Null means no badge, as for an
    // owned dress, or a badge without a label.
    static engine::Label* badgeLabel(IconDress* icon) {
        if (!icon->getPriceBadge()) return nullptr;
        for (engine::Node* child : icon->getPriceBadge()->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(child)) return label;
        return nullptr;
    }
    static engine::Sprite* badgeCurrency(IconDress* icon) {
        if (!icon->getPriceBadge()) return nullptr;
        for (engine::Node* child : icon->getPriceBadge()->getChildren())
            if (auto* sprite = dynamic_cast<engine::Sprite*>(child)) return sprite;
        return nullptr;
    }
    // An icon standing in the scene with its bottom-left corner at (100, 100).
    IconDress* placed(int pid, bool small = false) {
        // With the anchor at its corner the large tile, 170 x 200, covers x 100 to 270 and y 100
        // to 300, so a press at (150, 130) lands inside it.
        IconDress* icon = IconDress::create(pid, small);
        icon->setAnchorPoint(engine::Vec2(0, 0));
        icon->setPosition(100, 100);
        scene->addChild(icon);
        return icon;
    }
};

}  // namespace

// The flag given to create() picks the layout; node names, texts, price and touch settings must
// come out the same for both, and just the size differs.
TEST_F(IconDressTest, BothLayoutsGiveTheTileItsBackgroundsSizeAndTheDressTexts) {
    for (bool small : {false, true}) {
        SCOPED_TRACE(small ? "small" : "large");
        IconDress* icon = IconDress::create(kCoins30, small);
        ASSERT_NE(icon->getRootNode(), nullptr);
        for (const char* name : kNodes) EXPECT_NE(icon->getRootNode()->getChildByName(name), nullptr) << name;
        auto* bg = dynamic_cast<engine::ImageView*>(icon->getRootNode()->getChildByName("ImgBg"));
        ASSERT_NE(bg, nullptr);
        // The tile takes over the size of ImgBg. The small layout is the wider one, 205 points
        // against 170.
        EXPECT_EQ(icon->getContentSize(), bg->getContentSize());
        EXPECT_EQ(icon->getContentSize().width, small ? 205.0f : 170.0f);
        EXPECT_FALSE(icon->isSelected());
        EXPECT_FALSE(shown(icon, "ImgBgYellow"));
        EXPECT_FALSE(bg->isSwallowTouches()) << "a page view behind must see the swipe";
        // The background is the node that takes the taps, and it does so before any callback is
        // set.
        EXPECT_TRUE(bg->isTouchEnabled());
        auto* name = dynamic_cast<engine::Text*>(icon->getRootNode()->getChildByName("LabName"));
        auto* charm = dynamic_cast<engine::Text*>(icon->getRootNode()->getChildByName("LabCharm"));
        EXPECT_EQ(name->getString(), "上衣 203");
        EXPECT_EQ(charm->getString(), "9");
        EXPECT_EQ(icon->getPriceType(), 1);
        EXPECT_EQ(icon->getPrice(), 30);
        EXPECT_EQ(icon->getCharm(), 9);
    }
}

// A dress of 30 coins: "30" in grey, size 20, with the coin picture 10 points to its right, the
// badge at (w / 2, h / 12); an owned dress shows the owned mark and no badge.
TEST_F(IconDressTest, PriceBadgeOrOwnedMark) {
    struct Case {
        int pid;
        bool owned;
        const char* amount;
        const char* picture;
    } cases[] = {
        {kCoins30, false, "30", "icon/kubi_icon.png"},
        {kDiamonds30, false, "30", "icon/diamond_icon.png"},
        {kLollipops5, false, "5", "icon/lolipop_icon.png"},
        {kOwned, true, "", ""},
        {kOwnedLimited, true, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pid);
        IconDress* icon = IconDress::create(c.pid, false);
        EXPECT_EQ(icon->isHad(), c.owned);
        EXPECT_EQ(shown(icon, "LabHad"), c.owned);
        // An owned row ends here: its badge is null, and the lines below dereference it.
        if (c.owned) {
            EXPECT_EQ(icon->getPriceBadge(), nullptr);
            continue;
        }
        engine::Node* badge = icon->getPriceBadge();
        ASSERT_NE(badge, nullptr);
        engine::Label* label = badgeLabel(icon);
        engine::Sprite* currency = badgeCurrency(icon);
        ASSERT_NE(label, nullptr);
        ASSERT_NE(currency, nullptr);
        EXPECT_EQ(label->getString(), c.amount);
        EXPECT_EQ(label->getSystemFontSize(), 20);
        EXPECT_EQ(label->getSystemFontName(), "");
        EXPECT_EQ(label->getTextColor(), engine::Color4B(142, 142, 142, 255));
        EXPECT_EQ(label->getAnchorPoint(), engine::Vec2(0, 0.5f));
        EXPECT_EQ(label->getPosition(), engine::Vec2(0, 0));
        EXPECT_EQ(currency->getPosition(), engine::Vec2(label->getContentSize().width + 10, 0));
        EXPECT_EQ(currency->getAnchorPoint(), engine::Vec2(0, 0.5f));
        // A second sprite from the same file supplies the texture to compare with; the check
        // counts on both loads sharing one texture.
        engine::Sprite* expected = engine::Sprite::create(c.picture);
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(currency->getTexture(), expected->getTexture()) << "currency picture " << c.picture;
        EXPECT_EQ(badge->getAnchorPoint(), engine::Vec2(0.5f, 0));
        // The size counts half of the picture only. With an amount 24 wide and a picture 30 wide
        // it is 24 + 10 + 15 = 49, while the picture itself runs on to 64.
        EXPECT_EQ(badge->getContentSize(),
                  engine::Size(label->getContentSize().width + 10 + currency->getContentSize().width / 2,
                               label->getContentSize().height));
        // For the 170 x 200 tile this is (85, 16.67). The badge's anchor is its bottom middle, so
        // the size checked above is what gets centred.
        EXPECT_EQ(badge->getPosition(), engine::Vec2(170.0f / 2, 200.0f / 12));
    }
}

// "forever" 0 is a dress without time limit, whoever owns it; any other value shows the day
// marks of an owned or of an unowned dress.
TEST_F(IconDressTest, TimeLimitMarks) {
    // Each list is complete: a mark that shows but is not listed fails the row as well.
    struct Case {
        int pid;
        std::vector<std::string> marks;
    } cases[] = {
        {kDiamonds30, {"LabForver"}},                    // 0, not owned
        {kOwnedForever, {"LabForver"}},                  // 0, owned
        {kOwnedLimited, {"LabDayIsHad", "SpDayIsHad"}},  // 1, owned
        {kCoins30, {"LabDay", "SpDay"}},                 // 1, not owned
    };
    for (const Case& c : cases) {
        IconDress* icon = IconDress::create(c.pid, true);
        EXPECT_EQ(shownMarks(icon), c.marks) << c.pid;
    }
}

// Without the own user's record nothing counts as owned; a pid the catalogue lacks shows the
// default record: no name, charm 0, 0 lollipops, no time limit.
TEST_F(IconDressTest, NoOwnUserAndUnknownDresses) {
    // The reset comes before the tiles are made, so that they find no own user when they work out
    // ownership.
    IDSSingleton<UserDataList>::ResetForTests();
    ASSERT_EQ(UserDataList::GetInstance()->getMyUserData(), nullptr);
    IconDress* owned = IconDress::create(kOwned, false);
    EXPECT_FALSE(owned->isHad());
    EXPECT_FALSE(shown(owned, "LabHad"));
    // The same dress has no badge while its owner is known; here it falls back to showing its
    // price.
    EXPECT_NE(owned->getPriceBadge(), nullptr);

    IconDress* unknown = IconDress::create(77777, false);
    // The tile keeps the record it was given, not the pid it was asked for, so 77777 reads back as
    // 0.
    EXPECT_EQ(unknown->getDressData().pid, 0);
    EXPECT_EQ(dynamic_cast<engine::Text*>(unknown->getRootNode()->getChildByName("LabName"))->getString(), "");
    EXPECT_EQ(dynamic_cast<engine::Text*>(unknown->getRootNode()->getChildByName("LabCharm"))->getString(), "0");
    ASSERT_NE(badgeLabel(unknown), nullptr);
    EXPECT_EQ(badgeLabel(unknown)->getString(), "0");
    EXPECT_EQ(badgeCurrency(unknown)->getTexture(), engine::Sprite::create("icon/lolipop_icon.png")->getTexture());
    EXPECT_EQ(shownMarks(unknown), std::vector<std::string>{"LabForver"});
}

// A press released less than 20 points away toggles the selection; 20 points or more is a drag.
// Only with a callback set is "icon pid %d" logged and the new state reported.
TEST_F(IconDressTest, TapsWithinTwentyPointsToggle) {
    // The straight distance counts, not either axis: (14, 14.1) is about 19.87 points and toggles,
    // (12, 16) is exactly 20 and does not.
    struct Case {
        const char* name;
        engine::Vec2 moved;
        bool withCallback;
        bool toggles;
    } cases[] = {
        {"still", {0, 0}, true, true},        {"19.9 up", {0, 19.9f}, true, true},
        {"20 up", {0, 20}, true, false},      {"19.9 aslant", {14.0f, 14.1f}, true, true},
        {"20 aslant", {12, 16}, true, false}, {"no callback", {0, 5}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IconDress* icon = placed(kCoins30);
        std::vector<bool> reported;
        if (c.withCallback) icon->addIconTouchEventListener([&](bool s) { reported.push_back(s); });
        // Cleared once the tile is built, so the line count below covers the tap alone.
        log.clear();
        tap(engine::Vec2(150, 130), c.moved);
        EXPECT_EQ(icon->isSelected(), c.toggles);
        EXPECT_EQ(shown(icon, "ImgBgYellow"), c.toggles);
        EXPECT_EQ(shown(icon, "SpRed"), c.toggles);
        const bool reports = c.toggles && c.withCallback;
        // A new tile is unselected, so its one toggle can only report true.
        EXPECT_EQ(reported, reports ? std::vector<bool>{true} : std::vector<bool>{});
        EXPECT_EQ(countShown(log, "icon pid 203"), reports ? 1u : 0u);
        EXPECT_EQ(log.texts().size(), reports ? 1u : 0u);
        // Each row puts its tile in the same place; one left behind would lie under the next row's
        // tap too.
        icon->removeFromParent();
    }
}

// An owner may drop its tiles from a tile's own tap callback (the zone rebuilds its pages): the
// tile lives until the tap is handled, then goes.
TEST_F(IconDressTest, ATileDroppedByItsOwnTapCallbackLivesUntilTheTapIsHandled) {
    IconDress* icon = placed(kCoins30);
    // The test keeps a weak reference, and the callback captures the tile as a plain pointer. A
    // strong reference in either place would itself keep the tile alive and prove nothing about
    // the tap handling.
    engine::WeakRef<IconDress> weak(icon);
    testsupport::stepFrames(1);  // no longer held by the autorelease pool
    int calls = 0;
    icon->addIconTouchEventListener([&calls, icon, weak](bool selected) {
        ++calls;
        // This replaces the listener while it runs. The lines after it still read the captures
        // icon and weak, so the tile has to keep the running callable alive until it returns.
        icon->addIconTouchEventListener(nullptr);
        icon->removeFromParent();
        // The scene's reference has just gone and the pool's went a frame earlier, so what holds
        // the tile now is the handling of the tap.
        EXPECT_FALSE(weak.expired());
        EXPECT_TRUE(selected);
    });
    tap(engine::Vec2(150, 130));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(weak.expired());
}

// In a horizontal page view, a vertical move is not the view's: the tile's own 20-point rule
// decides. A horizontal swipe turns the page and leaves the tile as it was.
TEST_F(IconDressTest, InsideAPageViewTheTileRuleAndTheSwipeBothHold) {
    engine::PageView* pages = engine::PageView::create();
    pages->setContentSize(engine::Size(400, 300));
    pages->setPosition(0, 0);
    for (int i = 0; i < 2; ++i) {
        engine::Layout* page = engine::Layout::create();
        page->setContentSize(engine::Size(400, 300));
        pages->addPage(page);
    }
    IconDress* icon = IconDress::create(kCoins30, false);
    icon->setAnchorPoint(engine::Vec2(0, 0));
    // The tile covers x 50 to 220 and y 50 to 250, and its page starts at the window's corner, so
    // each press below begins on the tile.
    icon->setPosition(50, 50);
    pages->getPage(0)->addChild(icon);
    scene->addChild(pages);
    int taps = 0;
    icon->addIconTouchEventListener([&](bool) { ++taps; });

    tap(engine::Vec2(130, 150), engine::Vec2(0, 19.9f));
    EXPECT_TRUE(icon->isSelected());
    // The tile is already selected, so a wrong second toggle would show both as unselected and as
    // a second callback.
    tap(engine::Vec2(130, 150), engine::Vec2(0, 20));
    EXPECT_TRUE(icon->isSelected()) << "a 20-point move is a drag";
    EXPECT_EQ(taps, 1);

    // 150 points sideways is a drag for the tile and a swipe for the view. The frames let the page
    // finish turning before the index is read.
    tap(engine::Vec2(200, 150), engine::Vec2(-150, 0));
    testsupport::stepFrames(24);
    EXPECT_EQ(pages->getCurrentPageIndex(), 1) << "the swipe over the tile turned the page";
    EXPECT_EQ(taps, 1);
}

// setSelected() sets and does not toggle: a second true leaves the tile selected. The highlight
// nodes follow the state without a tap.
TEST_F(IconDressTest, SelectionStateIsTheLastSet) {
    IconDress* icon = IconDress::create(kCoins30, false);
    icon->setSelected(true);
    icon->setSelected(true);
    EXPECT_TRUE(icon->isSelected());
    EXPECT_TRUE(shown(icon, "ImgBgYellow"));
    icon->setSelected(false);
    EXPECT_FALSE(icon->isSelected());
    EXPECT_FALSE(shown(icon, "SpRed"));
}

// Taps switched off: nothing toggles.
TEST_F(IconDressTest, TouchesOffIgnoreTaps) {
    IconDress* icon = placed(kCoins30);
    // Despite its name this call is the switch itself, not a query. Switching touches off and on
    // leaves the selection alone, so the later tap toggles from unselected.
    icon->isTouchIconEnable(false);
    tap(engine::Vec2(150, 130));
    EXPECT_FALSE(icon->isSelected());
    icon->isTouchIconEnable(true);
    tap(engine::Vec2(150, 130));
    EXPECT_TRUE(icon->isSelected());
}

// The local icon and sale pictures show when their files are there; a sale picture missing hides
// the sale sprite.
TEST_F(IconDressTest, LocalPicturesShowWhenPresent) {
    const DressData sale = ZoneData::GetInstance()->getDressData(kDiamonds30);
    // An empty name would make the paths below point at the folder itself, so both are checked
    // before use.
    ASSERT_FALSE(sale.iconFile.empty());
    ASSERT_FALSE(sale.saleIconFile.empty());
    const std::string art = generated() + "app/ui/bg_01.png";
    const std::string badge = generated() + "app/icon/kubi_icon.png";
    // copy_file() creates no folders, so the icon's folder has to be there first.
    std::filesystem::create_directories(std::filesystem::path(dir.path() + sale.iconFile).parent_path());
    std::filesystem::copy_file(art, dir.path() + sale.iconFile);

    // Made between the two copies, this tile finds its icon but no sale picture; a new tile made
    // after the second copy shows both.
    IconDress* without = IconDress::create(kDiamonds30, false);
    EXPECT_FALSE(shown(without, "SpSale")) << "no sale picture yet";
    EXPECT_EQ(without->getIconSprite()->getTexture(), engine::Sprite::create(sale.iconFile)->getTexture());

    std::filesystem::copy_file(badge, dir.path() + sale.saleIconFile);
    IconDress* with = IconDress::create(kDiamonds30, false);
    EXPECT_TRUE(shown(with, "SpSale"));
    auto* saleSprite = dynamic_cast<engine::Sprite*>(with->getRootNode()->getChildByName("SpSale"));
    EXPECT_EQ(saleSprite->getTexture(), engine::Sprite::create(sale.saleIconFile)->getTexture());

    IconDress* plain = IconDress::create(kCoins30, false);
    EXPECT_EQ(plain->getIconSprite()->getTexture(), engine::Sprite::create("ui/common/icon_default.png")->getTexture())
        << "no local icon: the layout's picture";
}

// Each node of the layout missing in turn: one line naming it and the layout, the rest of the
// tile still built, taps still safe.
TEST_F(IconDressTest, AMissingLayoutNodeIsOneLineAndSkipped) {
    for (bool small : {false, true}) {
        const std::string layout = small ? IconDress::SMALL_LAYOUT : IconDress::LAYOUT;
        for (const char* node : kNodes) {
            SCOPED_TRACE(layout + " without " + node);
            // Written before create(), which builds the tile from it. Each write leaves out one
            // node, so the node of the round before is back.
            writeLayoutWithout(layout, node);
            log.clear();
            IconDress* icon = IconDress::create(kCoins30, small);
            icon->setAnchorPoint(engine::Vec2(0, 0));
            icon->setPosition(100, 100);
            scene->addChild(icon);
            icon->addIconTouchEventListener([](bool) {});
            tap(engine::Vec2(150, 130));
            const std::vector<std::string> lines = log.texts();
            const std::string line = "layout " + layout + " has no node " + node;
            // The tap logs its "icon pid" line too, since a callback is set, so the layout line is
            // counted by itself instead of comparing the whole log.
            EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << testing::PrintToString(lines);
            // ImgBg listens for the touches. Without another node, even a highlight such as SpRed,
            // the tap must still select.
            EXPECT_EQ(icon->isSelected(), std::string(node) != "ImgBg") << "without its background nothing takes taps";
            icon->removeFromParent();
        }
    }
}
