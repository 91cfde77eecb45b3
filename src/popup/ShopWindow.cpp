/*
 * Runs a purchase dialog whose totals follow the tiles the user has selected. Opening copies the
 * opener's data, builds the panel and the tile grid, then computes the sums behind the buy
 * button's title and the total labels. A tap on a tile calls updataWindow, which throws the two
 * labels away and builds them anew from getPrice and getCharmValue. getPrice also refills
 * chosenIds, the list closeWith hands to the opener, so it has to run before a callback does. Once
 * closing is set, further button events are ignored.
 */
#include "src/popup/ShopWindow.h"

#include "engine/app/Director.h"
#include "engine/base/RefPtr.h"
#include "engine/node/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "src/popup/IconDress.h"
#include "src/popup/IconNode.h"
#include "src/popup/PriceLabel.h"
#include "src/tools/LayoutChild.h"
#include "src/tools/ToolManager.h"

namespace {

// Right end of a text (its position plus its width), the place the totals hang from.
engine::Vec2 rightOf(engine::Node* text) {
    return engine::Vec2(text->getPositionX() + text->getContentSize().width, text->getPositionY());
}

engine::Label* charmText(int charm, float size, const engine::Vec2& anchor, const engine::Color4B& color) {
    engine::Label* label = engine::Label::createWithSystemFont("+" + std::to_string(charm), "", size);
    label->setAnchorPoint(anchor);
    label->setTextColor(color);
    return label;
}

}  // namespace

ShopWindow* ShopWindow::createScene(std::string layout, ShopValue& value) {
    auto* window = new ShopWindow();
    return engine::created(window, window->init(std::move(layout), value));
}

bool ShopWindow::init(std::string layout, ShopValue& v) {
    // A copy, so the opener's structure may go away while the window is up. layoutName is kept for
    // the lookups done later.
    value = v;
    layoutName = layout;
    if (!BasePopLayer::init()) return false;
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    // The window itself is placed by its middle, while its children are still laid out from the
    // lower left corner, hence the panel at half the visible size.
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    setContentSize(visible);
    // Without its layout the window would block the zone with no button to leave it.
    panel = engine::LayoutLoader::createNode(layout);
    if (!panel) return false;
    panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    panel->setPosition(visible.width / 2, visible.height / 2);
    addChild(panel);

    auto* background = LayoutChild::find<engine::ImageView>(panel, "background", layout, "image view");
    // Without the background the buttons are looked for on the panel, so the window can still be
    // closed, though it has no tiles and no totals.
    engine::Node* from = background ? static_cast<engine::Node*>(background) : panel;
    auto* tip = LayoutChild::find<engine::Text>(from, "tip", layout, "text");
    auto* charm = LayoutChild::find<engine::Text>(from, "charm", layout, "text");
    auto* price = LayoutChild::find<engine::Text>(from, "price", layout, "text");
    const std::vector<engine::Button*> buttons = bindButtons(from, layout, {{"cancel", 1}, {"buy", 2}});
    // Raised above the scroll view, which placeTiles adds at z 0.
    for (engine::Button* button : buttons)
        if (button) button->setLocalZOrder(1);
    // Index 1 is the second button named above, not the one with tag 1.
    engine::Button* buy = buttons[1];
    if (tip) tip->setLocalZOrder(1);

    if (background) {
        // The callback captures the window without retaining it: the grid is placed inside the
        // window's own panel and leaves with it.
        iconNode = IconNode::create(value.pids, [this](bool) { updataWindow(); });
        placeTiles(background);
    }
    if (tip) tip->setString(value.title);

    // getPrice adds to what it is given, so the sums must start at 0. Without tiles they stay 0
    // and the button gets the "save" text.
    int sums[3] = {0, 0, 0};
    getPrice(sums);
    if (buy) buy->setTitleText(buyTitle(sums));
    if (background && price) {
        priceLabel = PriceLabel::create(sums[0], sums[1], sums[2]);
        const engine::Vec2 at = rightOf(price);
        priceLabel->setPosition(at.x - 10, at.y - 5);
        background->addChild(priceLabel);
    }
    if (background && charm) {
        charmLabel = charmText(getCharmValue(), 28, engine::Vec2(0, 0), engine::Color4B(255, 120, 0, 255));
        charmLabel->setPosition(charm->getPositionX() + charm->getContentSize().width / 2 + 30,
                                charm->getPositionY() - 5);
        background->addChild(charmLabel);
    }
    popLayer(panel);
    return true;
}

void ShopWindow::placeTiles(engine::Node* background) {
    // Up to six tiles are placed directly; the seventh already brings the scroll view.
    if (value.pids.size() < kScrollFrom) {
        iconNode->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        iconNode->setPosition(341.5f, 440);
        background->addChild(iconNode);
        return;
    }
    // Rows beyond the view are reached by scrolling: the inner container is as tall as the
    // tiles, and starts with the top row at the top of the view.
    const engine::Size tiles = iconNode->getContentSize();
    const engine::Size view(635, 420);
    iconNode->setAnchorPoint(engine::Vec2(0, 1));
    iconNode->setPosition(0, tiles.height);
    engine::Layer* layer = engine::Layer::create();
    layer->setContentSize(tiles);
    layer->addChild(iconNode);
    engine::ScrollView* scroll = engine::ScrollView::create();
    scroll->setContentSize(view);
    scroll->setDirection(engine::ScrollView::Direction::VERTICAL);
    scroll->setAnchorPoint(engine::Vec2(0, 0));
    scroll->setPosition(24, 230);
    // Tiles 300 high get an inner container of 420 and a layer at y = 420 - 300 = 120, so they
    // touch the top; tiles 600 high get a container of 600 with the layer at 0, and the view
    // starts at their upper 420.
    scroll->setInnerContainerSize(engine::Size(view.width, std::max(view.height, tiles.height)));
    scroll->addChild(layer);
    layer->setPosition(0, std::max(0.0f, view.height - tiles.height));
    scroll->jumpToTop();
    background->addChild(scroll, 0);
}

std::string ShopWindow::buyTitle(const int* sums) {
    const bool pays = sums[0] != 0 || sums[1] != 0 || sums[2] != 0;
    return IDSSingleton<ToolManager>::GetInstance()->getLanguage(pays ? "buy" : "save");
}

bool ShopWindow::getPrice(int* sums) {
    if (!iconNode) return false;
    // Rebuilt from nothing on every call, so ids do not pile up while the user taps.
    chosenIds.clear();
    const std::vector<IconDress*>& icons = iconNode->getIcons();
    for (size_t i = 0; i < icons.size() && i < value.pids.size(); ++i) {
        IconDress* tile = icons[i];
        // An owned dress belongs to the choice but costs nothing unless selected. With id 5
        // selected at price 30 of type 2, id 6 owned but unselected and id 7 neither, chosenIds
        // becomes {5, 6} and sums that began at 0 become {0, 30, 0}.
        if (tile->isSelected() || tile->isHad()) chosenIds.push_back(value.pids[i]);
        if (!tile->isSelected()) continue;
        const int type = tile->getPriceType();
        // Types 1 to 3 map to indexes 0 to 2; another type would write outside the array, so its
        // price is left out.
        if (type >= 1 && type <= 3) sums[type - 1] += tile->getPrice();
    }
    return true;
}

int ShopWindow::getCharmValue() {
    if (!iconNode) return 0;
    int charm = 0;
    for (IconDress* tile : iconNode->getIcons())
        if (tile->isSelected()) charm += tile->getCharm();
    return charm;
}

void ShopWindow::updataWindow() {
    if (!charmLabel) return;
    if (priceLabel) priceLabel->removeFromParent();
    charmLabel->removeFromParent();
    // Removal can free a label, so both pointers are cleared before the early return below.
    priceLabel = nullptr;
    charmLabel = nullptr;
    // Missing nodes were reported when the window opened.
    auto* background = LayoutChild::find<engine::ImageView>(panel, "background", layoutName, "image view", false);
    if (!background) return;
    auto* charm = LayoutChild::find<engine::Text>(background, "charm", layoutName, "text", false);
    auto* price = LayoutChild::find<engine::Text>(background, "price", layoutName, "text", false);
    auto* buy = LayoutChild::find<engine::Button>(background, "buy", layoutName, "button", false);
    int sums[3] = {0, 0, 0};
    getPrice(sums);
    if (buy) buy->setTitleText(buyTitle(sums));
    if (price) {
        priceLabel = PriceLabel::create(sums[0], sums[1], sums[2]);
        const engine::Vec2 at = rightOf(price);
        priceLabel->setPosition(at.x + 15, at.y + 7);
        background->addChild(priceLabel);
    }
    if (charm) {
        charmLabel = charmText(getCharmValue(), 24, engine::Vec2(0, 0.5f), engine::Color4B(255, 138, 167, 255));
        charmLabel->setPosition(charm->getPositionX() + charm->getContentSize().width / 2 + 15,
                                charm->getPositionY() + 3);
        background->addChild(charmLabel);
    }
}

void ShopWindow::touchEvent(engine::Ref*, engine::Widget::TouchEventType event, int tag) {
    if (event != engine::Widget::TouchEventType::ENDED || !panel || closing) return;
    if (tag == 1)
        closeWith(value.cancelCallback, false);
    else if (tag == 2)
        closeWith(value.successCallback, true);
}

void ShopWindow::closeWith(const std::function<void(std::vector<int>)>& callback, bool refresh) {
    // The first ended tap decides: neither button calls back again while the panel shrinks.
    closing = true;
    auto* background = LayoutChild::find<engine::Node>(panel, "background", layoutName, "node", false);
    engine::Node* from = background ? background : panel;
    for (const char* name : {"cancel", "buy"})
        if (auto* button = LayoutChild::find<engine::Button>(from, name, layoutName, "button", false))
            button->setTouchEnabled(false);
    // The callback may take the window off the scene: keep it until this handler ends.
    const engine::RefPtr<ShopWindow> keep(this);
    if (callback) {
        if (refresh) {
            // The sums are dropped; the call is made to refill chosenIds, which then also takes in
            // a dress that came to be owned since the last tap.
            int scratch[3] = {0, 0, 0};
            getPrice(scratch);
        }
        std::function<void(std::vector<int>)> call = callback;
        // The ids are passed by value, so the opener's copy does not depend on the window.
        call(chosenIds);
    }
    // Without a parent the window has already been taken off the scene, and there is nothing left
    // to shrink.
    if (getParent()) removePopLayer(panel);
}
