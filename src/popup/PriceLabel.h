#pragma once

#include <string>

#include "engine/node/Node.h"

// The checkout's totals: one amount with its currency picture per currency that costs
// anything, diamonds first, then coins, then lollipops, 28 points apart.
class PriceLabel : public engine::Node {
public:
    static PriceLabel* create(int coins, int diamonds, int lollipops);
    bool init(int coins, int diamonds, int lollipops);
    // One amount (size 28, orange) and its picture 10 points to the right; autoreleased.
    engine::Node* createPartPriceLabel(int amount, std::string picture);

    // Null when that amount was 0; children of the label.
    engine::Node* getDiamondPart() const { return diamondPart; }
    engine::Node* getCoinPart() const { return coinPart; }
    engine::Node* getLollipopPart() const { return lollipopPart; }

    static constexpr float kGap = 28;

protected:
    PriceLabel() = default;

private:
    using engine::Node::init;

    engine::Node* diamondPart = nullptr;
    engine::Node* coinPart = nullptr;
    engine::Node* lollipopPart = nullptr;
};
