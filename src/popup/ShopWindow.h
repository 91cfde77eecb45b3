#pragma once

#include <string>
#include <vector>

#include "engine/ui/Widget.h"
#include "src/popup/BasePopLayer.h"
#include "src/popup/ShopValue.h"

namespace engine {
class Label;
}
class IconNode;
class PriceLabel;

// The checkout: a title, the dresses as small tiles, the totals of the selected tiles per
// currency and their charm, cancel and buy ("save" when nothing is to be paid). Deselecting
// tiles leaves dresses out and the totals follow. Buy hands the chosen ids to the opener's
// success callback, cancel those of the last recomputation to its cancel callback; either closes
// the window after 0.2 s, and the first of them disables both, so no later tap calls back again.
// Blocks the scene behind it while up. Engine thread only.
class ShopWindow : public BasePopLayer {
public:
    // Autoreleased; null when the layout cannot be loaded.
    static ShopWindow* createScene(std::string layout, ShopValue& value);
    virtual bool init(std::string layout, ShopValue& value);

    // Refreshes chosenIds (tiles selected or owned) and adds the prices of the selected tiles to
    // sums[0] coins, sums[1] diamonds, sums[2] lollipops; false, doing nothing, without tiles.
    bool getPrice(int* sums);
    // Charm of the selected tiles; 0 without tiles.
    int getCharmValue();
    // Rebuilds the totals after a tile changed.
    void updataWindow();
    // Tag 1 "cancel", 2 "buy"; ended touches only.
    void touchEvent(engine::Ref* sender, engine::Widget::TouchEventType event, int tag) override;

    // Null when missing; children of the window.
    engine::Node* getPanel() const { return panel; }
    IconNode* getIconNode() const { return iconNode; }
    PriceLabel* getPriceLabel() const { return priceLabel; }
    engine::Label* getCharmLabel() const { return charmLabel; }
    const std::vector<int>& getChosenIds() const { return chosenIds; }

    // More ids than this go into a scroll view.
    static constexpr size_t kScrollFrom = 7;

protected:
    ShopWindow() = default;

private:
    using BasePopLayer::init;
    void placeTiles(engine::Node* background);
    // "buy" when any sum is not 0, else "save".
    static std::string buyTitle(const int* sums);
    void closeWith(const std::function<void(std::vector<int>)>& callback, bool refresh);

    engine::Node* panel = nullptr;
    IconNode* iconNode = nullptr;
    PriceLabel* priceLabel = nullptr;
    engine::Label* charmLabel = nullptr;
    ShopValue value;
    std::vector<int> chosenIds;
    std::string layoutName;
    bool closing = false;
};
