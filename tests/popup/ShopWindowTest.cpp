/*
 * Checks the checkout window: how its tiles are laid out, which ids and sums it works out from
 * them, and how buy and cancel hand those ids back. open() fills a ShopValue with the ids and two
 * recording callbacks, then steps frames until the window has popped in. A tap on an unowned tile
 * flips its selection and makes the window recompute ids, price and charm, replacing its labels; a
 * tap on buy or cancel calls the matching callback and starts the closing. Results are read
 * through the window's getters, its layout nodes and the two recorded lists.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/base/RefPtr.h"
#include "engine/node/Label.h"
#include "engine/node/Scene.h"
#include "engine/node/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "src/popup/IconDress.h"
#include "src/popup/IconNode.h"
#include "src/popup/PriceLabel.h"
#include "src/popup/ShopWindow.h"
#include "src/tools/ToolManager.h"
#include "tests/support/PopupFixture.h"

namespace {

const char* const kLayout = "csb/PopLayer/ShopLayer.csb";

// The callbacks capture this fixture and write to its members, so tests that open several windows
// clear the lists in between when they count calls.
class ShopWindowTest : public PopupFixture {
protected:
    // Opens the window in the middle of the scene with the ids; the callbacks record.
    ShopWindow* open(std::vector<int> pids, const std::string& title = "title") {
        ShopValue value;
        // pids is the function's own copy, so moving it leaves the caller's list as it was for
        // later comparison.
        value.pids = std::move(pids);
        value.title = title;
        value.successCallback = [this](std::vector<int> ids) { bought.push_back(ids); };
        value.cancelCallback = [this](std::vector<int> ids) { cancelled.push_back(ids); };
        ShopWindow* window = ShopWindow::createScene(kLayout, value);
        // A function that returns a value cannot use ASSERT_NE, so null is recorded as a failure
        // and handed back.
        EXPECT_NE(window, nullptr);
        if (!window) return nullptr;
        window->setPosition(360, 640);
        scene->addChild(window, 10);
        testsupport::stepFrames(6);  // popped in
        return window;
    }
    static engine::Node* background(ShopWindow* w) { return w->getPanel()->getChildByName("background"); }
    // Null when the child is missing or is not a button; the layouts without one node rely on
    // callers not asking for it.
    static engine::Button* button(ShopWindow* w, const char* name) {
        return dynamic_cast<engine::Button*>(background(w)->getChildByName(name));
    }
    static engine::Text* text(ShopWindow* w, const char* name) {
        return dynamic_cast<engine::Text*>(background(w)->getChildByName(name));
    }
    // The scroll view is searched by type among the background's children; null means that the
    // tiles were put there directly.
    static engine::ScrollView* scrollOf(ShopWindow* w) {
        for (engine::Node* child : background(w)->getChildren())
            if (auto* scroll = dynamic_cast<engine::ScrollView*>(child)) return scroll;
        return nullptr;
    }
    static std::string language(const char* key) { return IDSSingleton<ToolManager>::GetInstance()->getLanguage(key); }
    // Positions come in the order of the ids, so comparing them checks the place of each tile and
    // not just the set of places.
    static std::vector<engine::Vec2> tilePositions(IconNode* node) {
        std::vector<engine::Vec2> out;
        for (IconDress* tile : node->getIcons()) out.push_back(tile->getPosition());
        return out;
    }
    // The first label of the part holds its amount; a part without one gives an empty text.
    static std::string partText(engine::Node* part) {
        for (engine::Node* child : part->getChildren())
            if (auto* l = dynamic_cast<engine::Label*>(child)) return l->getString();
        return "";
    }

    // One inner list per call, so the number of calls is checked along with the ids: a call with
    // no ids is {{}}, no call at all is {}.
    std::vector<std::vector<int>> bought, cancelled;
};

}  // namespace

// Two columns of 420 x 420 for 3 or 4 ids (the fourth place empty with 3), three columns
// otherwise; 7 or more go into a scroll view whose top row shows first; 0 ids make no tile.
TEST_F(ShopWindowTest, TilesLayOutByTheirNumber) {
    // A tile is 205 wide with 10 between, so two columns take 2 * 205 + 10 = 420 and three take 3
    // * 205 + 20 = 635. Tiles are placed by their middles, counted from the bottom: 102.5, then
    // 102.5 + 215 = 317.5, then 532.5. Seven ids need three rows, hence 635 high with the first
    // row at 532.5.
    const int a = kDiamonds30, b = kLollipops5, c = kCoins30, d = kOwned, e = kOwnedLimited, f = 102, g = 301;
    struct Case {
        std::vector<int> pids;
        engine::Size size;
        std::vector<engine::Vec2> positions;
        bool scrolls;
    } cases[] = {
        {{}, engine::Size(0, 0), {}, false},
        {{a, b, c}, engine::Size(420, 420), {{102.5f, 317.5f}, {317.5f, 317.5f}, {102.5f, 102.5f}}, false},
        {{a, b, c, d, e, f},
         engine::Size(635, 420),
         {{102.5f, 317.5f}, {317.5f, 317.5f}, {532.5f, 317.5f}, {102.5f, 102.5f}, {317.5f, 102.5f}, {532.5f, 102.5f}},
         false},
        {{a, b, c, d, e, f, g},
         engine::Size(635, 635),
         {{102.5f, 532.5f},
          {317.5f, 532.5f},
          {532.5f, 532.5f},
          {102.5f, 317.5f},
          {317.5f, 317.5f},
          {532.5f, 317.5f},
          {102.5f, 102.5f}},
         true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.pids.size());
        ShopWindow* window = open(k.pids);
        ASSERT_NE(window, nullptr);
        IconNode* tiles = window->getIconNode();
        ASSERT_NE(tiles, nullptr);
        EXPECT_EQ(tiles->getIcons().size(), k.pids.size());
        // The node holds the tiles and nothing else, so an empty place in the last row has no
        // child.
        EXPECT_EQ(tiles->getChildrenCount(), k.pids.size());
        EXPECT_EQ(tiles->getContentSize(), k.size);
        EXPECT_EQ(tilePositions(tiles), k.positions);
        for (size_t i = 0; i < tiles->getIcons().size(); ++i)
            EXPECT_EQ(tiles->getIcons()[i]->getDressData().pid, k.pids[i]) << "tiles in the order of the ids";
        engine::ScrollView* scroll = scrollOf(window);
        if (k.scrolls) {
            ASSERT_NE(scroll, nullptr);
            // The view is two rows high, 2 * 205 + 10 = 420, and as wide as three columns.
            EXPECT_EQ(scroll->getContentSize(), engine::Size(635, 420));
            // Its middle is (24 + 635 / 2, 230 + 420 / 2) = (341.5, 440), the same point at which
            // fewer tiles are centred below.
            EXPECT_EQ(scroll->getPosition(), engine::Vec2(24, 230));
            EXPECT_EQ(scroll->getDirection(), engine::ScrollView::Direction::VERTICAL);
            // The top row at the top of the view.
            const engine::Vec2 top = tiles->getIcons()[0]->convertToWorldSpace(engine::Vec2(0, 205));
            // Both upper edges are taken to world space, since tile and view have different
            // parents; the tolerance absorbs float rounding.
            const engine::Vec2 viewTop = scroll->convertToWorldSpace(engine::Vec2(0, 420));
            EXPECT_NEAR(top.y, viewTop.y, 0.01);
        } else {
            EXPECT_EQ(tiles->getParent(), background(window));
            EXPECT_EQ(tiles->getPosition(), engine::Vec2(341.5f, 440));
            // Anchored at its middle, a node of either size, 420 or 635 wide, stays centred on the
            // same point.
            EXPECT_EQ(tiles->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
        }
        // Each case opens its window in the same place, so the last one is taken away first.
        window->removeFromParent();
    }
}

// Ten tiles: the fourth row lies below the view and is reached by scrolling.
TEST_F(ShopWindowTest, RowsBelowTheViewAreReachedByScrolling) {
    // Ten ids in three columns make four rows, 4 * 205 + 30 = 850 high. The view shows 420 of
    // that, which leaves 430 below it.
    std::vector<int> pids = {kDiamonds30, kLollipops5, kCoins30, kOwned, kOwnedLimited, 102, 301, 501, 502, 901};
    ShopWindow* window = open(pids);
    ASSERT_NE(window, nullptr);
    engine::ScrollView* scroll = scrollOf(window);
    ASSERT_NE(scroll, nullptr);
    IconDress* last = window->getIconNode()->getIcons().back();
    const float viewBottom = scroll->convertToWorldSpace(engine::Vec2(0, 0)).y;
    EXPECT_LT(last->convertToWorldSpace(engine::Vec2(0, 0)).y, viewBottom) << "below the view at first";
    // The drag begins on a tile of the second visible row, so this also shows that a tile lets the
    // scroll view have the movement.
    const engine::Vec2 from = scroll->convertToWorldSpace(engine::Vec2(300, 60));
    // Two drags of 300 points, 600 together, are more than the 430 hidden. The frames after each
    // let the movement settle before the next.
    for (int i = 0; i < 2; ++i) {
        tap(from, engine::Vec2(0, 300));
        testsupport::stepFrames(24);
    }
    EXPECT_GE(last->convertToWorldSpace(engine::Vec2(0, 0)).y, viewBottom - 0.01) << "scrolled into the view";
}

// An empty list is valid input: getPrice() still succeeds with zero sums, and buy turns into save
// because there is nothing to pay.
TEST_F(ShopWindowTest, NoIdsMakeNoTileAndNothingToPay) {
    IconNode* none = IconNode::create({}, nullptr);
    EXPECT_TRUE(none->getIcons().empty());
    EXPECT_EQ(none->getChildrenCount(), 0u);
    ShopWindow* window = open({});
    int sums[3] = {0, 0, 0};
    EXPECT_TRUE(window->getPrice(sums));
    EXPECT_TRUE(window->getChosenIds().empty());
    EXPECT_EQ(button(window, "buy")->getTitleText(), language("save"));
    tap(centreOf(button(window, "buy")));
    // One call with an empty list is expected, which is not the same as no call.
    EXPECT_EQ(bought, std::vector<std::vector<int>>{{}});
}

// Unowned tiles start selected and take taps; owned ones are fixed and always passed on.
TEST_F(ShopWindowTest, OpeningTotalsTitleAndLabels) {
    ShopWindow* window = open({kDiamonds30, kOwned, kLollipops5}, "shop title");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(text(window, "tip")->getString(), "shop title");
    const std::vector<IconDress*>& icons = window->getIconNode()->getIcons();
    EXPECT_TRUE(icons[0]->isSelected());
    EXPECT_FALSE(icons[1]->isSelected());
    EXPECT_TRUE(icons[2]->isSelected());
    // The owned dress is passed on although its tile is unselected, and the ids keep the order in
    // which they were given.
    EXPECT_EQ(window->getChosenIds(), (std::vector<int>{kDiamonds30, kOwned, kLollipops5}));
    EXPECT_EQ(button(window, "buy")->getTitleText(), language("buy"));
    EXPECT_FALSE(language("buy").empty());
    // These layout nodes are raised to order 1, above children left at the default 0.
    for (const char* name : {"cancel", "buy", "tip"})
        EXPECT_EQ(background(window)->getChildByName(name)->getLocalZOrder(), 1) << name;

    PriceLabel* price = window->getPriceLabel();
    ASSERT_NE(price, nullptr);
    engine::Text* priceText = text(window, "price");
    // This is the placing at opening; a recomputation after a tap uses other offsets, +15 and +7
    // in place of -10 and -5.
    EXPECT_EQ(price->getPosition(), engine::Vec2(priceText->getPositionX() + priceText->getContentSize().width - 10,
                                                 priceText->getPositionY() - 5));
    EXPECT_NE(price->getDiamondPart(), nullptr);
    // A currency that costs nothing has no part at all, not a part showing 0.
    EXPECT_EQ(price->getCoinPart(), nullptr);
    EXPECT_NE(price->getLollipopPart(), nullptr);

    engine::Label* charm = window->getCharmLabel();
    ASSERT_NE(charm, nullptr);
    engine::Text* charmText = text(window, "charm");
    EXPECT_EQ(charm->getString(), "+10");  // 4 + 6: the owned tile is not selected
    EXPECT_EQ(charm->getSystemFontSize(), 28);
    EXPECT_EQ(charm->getAnchorPoint(), engine::Vec2(0, 0));
    EXPECT_EQ(charm->getTextColor(), engine::Color4B(255, 120, 0, 255));
    EXPECT_EQ(charm->getPosition(), engine::Vec2(charmText->getPositionX() + charmText->getContentSize().width / 2 + 30,
                                                 charmText->getPositionY() - 5));
    EXPECT_EQ(window->getPanel()->getScale(), 1);
}

// A tap on a tile recomputes: the totals follow the selection, and the labels take their
// second placing and style.
TEST_F(ShopWindowTest, TappingATileUpdatesTheTotals) {
    ShopWindow* window = open({kDiamonds30, kOwned, kLollipops5});
    ASSERT_NE(window, nullptr);
    IconDress* diamonds = window->getIconNode()->getIcons()[0];
    tap(centreOf(diamonds));
    EXPECT_FALSE(diamonds->isSelected());
    EXPECT_EQ(window->getChosenIds(), (std::vector<int>{kOwned, kLollipops5}));
    // Fetched again after the tap, because a recomputation puts new labels in place of the old; a
    // pointer kept from before could not be relied on.
    PriceLabel* price = window->getPriceLabel();
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->getDiamondPart(), nullptr);
    ASSERT_NE(price->getLollipopPart(), nullptr);
    EXPECT_EQ(partText(price->getLollipopPart()), "5");
    engine::Text* priceText = text(window, "price");
    EXPECT_EQ(price->getPosition(), engine::Vec2(priceText->getPositionX() + priceText->getContentSize().width + 15,
                                                 priceText->getPositionY() + 7));
    engine::Label* charm = window->getCharmLabel();
    engine::Text* charmText = text(window, "charm");
    // The charm was 4 + 6 at opening; with the diamond dress off, only the 6 of the lollipop dress
    // counts.
    EXPECT_EQ(charm->getString(), "+6");
    EXPECT_EQ(charm->getSystemFontSize(), 24);
    EXPECT_EQ(charm->getAnchorPoint(), engine::Vec2(0, 0.5f));
    EXPECT_EQ(charm->getTextColor(), engine::Color4B(255, 138, 167, 255));
    EXPECT_EQ(charm->getPosition(), engine::Vec2(charmText->getPositionX() + charmText->getContentSize().width / 2 + 15,
                                                 charmText->getPositionY() + 3));
    // Counts charm and price labels together: a recomputation that added new ones without removing
    // the old would give more than 2.
    int labels = 0;
    for (engine::Node* child : background(window)->getChildren())
        labels += dynamic_cast<engine::Label*>(child) != nullptr || dynamic_cast<PriceLabel*>(child) != nullptr;
    EXPECT_EQ(labels, 2) << "the old labels are gone";

    IconDress* lollipops = window->getIconNode()->getIcons()[2];
    tap(centreOf(lollipops));
    // No selected tile costs anything now, so the button changes from buy to save while the window
    // is open.
    EXPECT_EQ(button(window, "buy")->getTitleText(), language("save")) << "nothing left to pay";
    EXPECT_EQ(window->getPriceLabel()->getChildrenCount(), 0u);
    tap(centreOf(window->getIconNode()->getIcons()[1]));
    EXPECT_EQ(window->getChosenIds(), std::vector<int>{kOwned}) << "an owned tile takes no tap";
    tap(centreOf(button(window, "buy")));
    EXPECT_EQ(bought, std::vector<std::vector<int>>{{kOwned}}) << "only the owned ids are left";
}

// Nothing is selected, so price and charm stay empty, yet buy still hands back the three ids in
// their order.
TEST_F(ShopWindowTest, AllOwnedIsSavedWithEveryId) {
    ShopWindow* window = open({kOwned, kOwnedLimited, kOwnedForever});
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(button(window, "buy")->getTitleText(), language("save"));
    EXPECT_EQ(window->getPriceLabel()->getChildrenCount(), 0u) << "no price parts";
    EXPECT_EQ(window->getCharmLabel()->getString(), "+0");
    tap(centreOf(button(window, "buy")));
    EXPECT_EQ(bought, (std::vector<std::vector<int>>{{kOwned, kOwnedLimited, kOwnedForever}}));
    EXPECT_TRUE(cancelled.empty());
}

// Sums per currency: coins, diamonds, lollipops; parts only for what costs, diamonds first, then
// coins, then lollipops, each 28 points after the one before.
TEST_F(ShopWindowTest, PriceTotalsShowWhatCosts) {
    // sums is ordered coins, diamonds, lollipops, while parts follows the order on screen,
    // diamonds first: the middle row's {0, 30, 5} gives "30" and then "5".
    struct Case {
        std::vector<int> pids;
        int sums[3];
        std::vector<std::string> parts;
    } cases[] = {
        {{kOwned}, {0, 0, 0}, {}},
        {{kDiamonds30, kLollipops5}, {0, 30, 5}, {"30", "5"}},
        {{kCoins30, kLollipops5, kDiamonds30, kOwned}, {30, 30, 5}, {"30", "30", "5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.pids));
        ShopWindow* window = open(c.pids);
        int sums[3] = {0, 0, 0};
        ASSERT_TRUE(window->getPrice(sums));
        // Plain arrays would compare as pointers, so both are copied into vectors to compare their
        // contents.
        EXPECT_EQ(std::vector<int>(sums, sums + 3), std::vector<int>(c.sums, c.sums + 3));
        // A separate label is built from the sums, outside the window, so its parts can be walked
        // without the window's layout.
        PriceLabel* label = PriceLabel::create(sums[0], sums[1], sums[2]);
        std::vector<std::string> parts;
        float x = 0;
        for (engine::Node* part : label->getChildren()) {
            parts.push_back(partText(part));
            EXPECT_EQ(part->getPositionX(), x);
            EXPECT_EQ(part->getPositionY(), part->getContentSize().height / 2);
            // Carries the place where the next part must start: a part at 0 that is 49 wide puts
            // the next one at 49 + 28 = 77.
            x = part->getPositionX() + part->getContentSize().width + PriceLabel::kGap;
        }
        EXPECT_EQ(parts, c.parts);
        window->removeFromParent();
    }
    PriceLabel* label = PriceLabel::create(0, 30, 5);
    ASSERT_NE(label->getDiamondPart(), nullptr);
    ASSERT_NE(label->getLollipopPart(), nullptr);
    EXPECT_EQ(label->getCoinPart(), nullptr);
    // The gap is written out as 28 here, so a changed kGap is noticed; the loop above follows the
    // constant and would not see it.
    EXPECT_EQ(label->getLollipopPart()->getPositionX(),
              label->getDiamondPart()->getPositionX() + label->getDiamondPart()->getContentSize().width + 28);
}

// One part on its own, built by a label that has no parts itself. Size and spacing follow the same
// rule as a tile's badge, with the picture counted at half its width, but the text is 28 points
// and orange.
TEST_F(ShopWindowTest, OneAmountWithItsPicture) {
    PriceLabel* label = PriceLabel::create(0, 0, 0);
    engine::Node* part = label->createPartPriceLabel(42, "ui/common/icon_bigdia.png");
    engine::Label* amount = nullptr;
    engine::Sprite* picture = nullptr;
    for (engine::Node* child : part->getChildren()) {
        // Amount and picture are told apart by type, so their order among the children does not
        // matter.
        if (auto* l = dynamic_cast<engine::Label*>(child)) amount = l;
        if (auto* s = dynamic_cast<engine::Sprite*>(child)) picture = s;
    }
    ASSERT_NE(amount, nullptr);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(amount->getString(), "42");
    EXPECT_EQ(amount->getSystemFontSize(), 28);
    EXPECT_EQ(amount->getTextColor(), engine::Color4B(255, 102, 0, 255));
    EXPECT_EQ(amount->getPosition(), engine::Vec2(0, 0));
    EXPECT_EQ(picture->getPosition(), engine::Vec2(amount->getContentSize().width + 10, 0));
    EXPECT_EQ(part->getContentSize(),
              engine::Size(amount->getContentSize().width + 10 + picture->getContentSize().width / 2,
                           amount->getContentSize().height));
}

// Cancel passes the ids of the last recomputation; buy recomputes first. The selection is
// changed behind the window's back, so the two differ.
TEST_F(ShopWindowTest, CancelPassesTheLastRecomputationAndBuyRecomputes) {
    for (const char* which : {"cancel", "buy"}) {
        SCOPED_TRACE(which);
        // The lists belong to the fixture and outlive a round, so the first button's call must not
        // count for the second.
        bought.clear();
        cancelled.clear();
        ShopWindow* window = open({kDiamonds30, kOwned, kLollipops5});
        tap(centreOf(window->getIconNode()->getIcons()[2]));       // recomputed: 201, 101
        // Setting the state directly runs no tap callback, so the window's stored ids keep 201
        // until something recomputes them: cancel hands back 201 and 101, buy only 101.
        window->getIconNode()->getIcons()[0]->setSelected(false);  // not recomputed
        // The window closes by itself after this tap; the six frames in the next open() outlast
        // the five that closing takes.
        tap(centreOf(button(window, which)));
        if (std::string(which) == "cancel") {
            EXPECT_EQ(cancelled, (std::vector<std::vector<int>>{{kDiamonds30, kOwned}}));
            EXPECT_TRUE(bought.empty());
        } else {
            EXPECT_EQ(bought, (std::vector<std::vector<int>>{{kOwned}}));
            EXPECT_TRUE(cancelled.empty());
        }
    }
}

// The first ended tap on buy or cancel decides: further taps during the 0.2 s shrink call
// nothing, and the window is gone 0.2 s later.
TEST_F(ShopWindowTest, FirstButtonTapClosesAndDisablesBoth) {
    struct Case {
        const char* first;
        size_t buys, cancels;
    } cases[] = {{"buy", 1, 0}, {"cancel", 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        bought.clear();
        cancelled.clear();
        ShopWindow* window = open({kDiamonds30});
        engine::RefPtr<ShopWindow> held(window);  // to look at it once removed
        // Read before the first tap, because the buttons move with the panel once it shrinks.
        const engine::Vec2 buy = centreOf(button(window, "buy")), cancel = centreOf(button(window, "cancel"));
        tap(std::string(c.first) == "buy" ? buy : cancel);
        testsupport::stepFrames(1);
        // Both buttons are tried, since the first tap has to switch off the other button as well
        // as itself.
        tap(buy);
        tap(cancel);
        // One frame and these three make four, and the window is still there; the fifth, below,
        // removes it. The tap on buy in between falls late in the shrink.
        testsupport::stepFrames(3);
        EXPECT_EQ(window->getParent(), scene) << "still shrinking";
        tap(buy);
        testsupport::stepFrames(1);
        EXPECT_EQ(window->getParent(), nullptr) << "removed 0.2 s after the tap";
        EXPECT_EQ(bought.size(), c.buys);
        EXPECT_EQ(cancelled.size(), c.cancels);
    }
}

// Without callbacks the buttons still close the window; a callback that removes the window
// itself is safe.
TEST_F(ShopWindowTest, UnsetCallbacksAndACallbackThatRemovesTheWindow) {
    // Neither callback is set, so the button has to check for an empty std::function before
    // calling it; calling one throws.
    ShopValue value;
    value.pids = {kDiamonds30};
    engine::RefPtr<ShopWindow> held(ShopWindow::createScene(kLayout, value));  // to look at it once removed
    ShopWindow* window = held.get();
    window->setPosition(360, 640);
    scene->addChild(window);
    testsupport::stepFrames(6);
    tap(centreOf(button(window, "cancel")));
    testsupport::stepFrames(5);
    EXPECT_EQ(window->getParent(), nullptr);
    // The second window is deliberately not held, so removing it from the scene can really end its
    // life while its button is being handled.
    held = nullptr;

    value.successCallback = [&](std::vector<int> ids) {
        bought.push_back(ids);
        // Takes the window out from inside its own callback, before the shrink would have done so.
        scene->removeAllChildren();
    };
    window = ShopWindow::createScene(kLayout, value);
    window->setPosition(360, 640);
    scene->addChild(window);
    testsupport::stepFrames(6);
    tap(centreOf(button(window, "buy")));
    // More frames than the closing needs, so anything still scheduled for the removed window would
    // run. After this only the list and the scene are read, not the window pointer.
    testsupport::stepFrames(6);
    EXPECT_EQ(bought, std::vector<std::vector<int>>{{kDiamonds30}});
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

// Each node of the layout missing in turn: one line, that part left out, the rest works. The
// totals are refreshed only while the charm label is there.
TEST_F(ShopWindowTest, AMissingLayoutNodeIsOneLineAndSkipped) {
    for (const char* node : {"background", "tip", "charm", "price", "cancel", "buy"}) {
        SCOPED_TRACE(node);
        // Written before the window is opened from it; each round leaves out one node and has the
        // earlier one back.
        writeLayoutWithout(kLayout, node);
        log.clear();
        ShopWindow* window = open({kDiamonds30, kLollipops5});
        ASSERT_NE(window, nullptr);
        const std::string name = node;
        // The tiles hang under "background", so without it there is none to tap.
        if (name != "background") {
            tap(centreOf(window->getIconNode()->getIcons()[0]));
            // Tapping the first tile normally leaves the lollipop id alone. Without the charm
            // label no recomputation follows, so the ids from the opening stay, both of them.
            const std::vector<int> chosen =
                name == "charm" ? std::vector<int>{kDiamonds30, kLollipops5} : std::vector<int>{kLollipops5};
            EXPECT_EQ(window->getChosenIds(), chosen);
        }
        const std::vector<std::string> lines = log.texts();
        // Only lines that start with "layout " are counted, because the tap on a tile may log a
        // line of its own.
        const size_t layoutLines =
            std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("layout ", 0) == 0; });
        // Without "background" its five children are missing too.
        EXPECT_EQ(layoutLines, name == "background" ? 6u : 1u) << testing::PrintToString(lines);
        // Even when the children of "background" are reported too, the node that was left out is
        // named exactly once.
        EXPECT_EQ(log.count(std::string("layout ") + kLayout + " has no node " + node), 1u);
        window->removeFromParent();
    }
}
