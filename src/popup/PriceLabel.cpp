/*
 * Lays out a price as a row of amount and picture pairs, in the order diamonds, coins, lollipops.
 * init() builds each pair through createPartPriceLabel() and places it after the one before.
 */
#include "src/popup/PriceLabel.h"

#include "engine/node/Label.h"
#include "engine/node/Sprite.h"

PriceLabel* PriceLabel::create(int coins, int diamonds, int lollipops) {
    auto* label = new PriceLabel();
    return engine::created(label, label->init(coins, diamonds, lollipops));
}

bool PriceLabel::init(int coins, int diamonds, int lollipops) {
    if (!engine::Node::init()) return false;
    setAnchorPoint(engine::Vec2(0, 0.5f));
    const struct {
        int amount;
        const char* picture;
        // The member pointer lets one loop store each part in its own field; a skipped amount
        // leaves its field untouched.
        engine::Node* PriceLabel::*part;
    } parts[] = {{diamonds, "ui/common/icon_bigdia.png", &PriceLabel::diamondPart},
                 {coins, "icon/kubi_icon.png", &PriceLabel::coinPart},
                 {lollipops, "icon/lolipop_icon.png", &PriceLabel::lollipopPart}};
    engine::Node* previous = nullptr;
    for (const auto& p : parts) {
        // Skipping before `previous` changes means an absent currency leaves no hole in the row.
        if (p.amount <= 0) continue;
        engine::Node* part = createPartPriceLabel(p.amount, p.picture);
        // The label and picture are centred on the part's y = 0, so raising the part by half its
        // text height makes the text start at the row's bottom.
        const float y = part->getContentSize().height / 2;
        if (previous)
            part->setPosition(previous->getPositionX() + previous->getContentSize().width + kGap, y);
        else
            part->setPosition(0, y);
        addChild(part);
        this->*p.part = part;
        previous = part;
    }
    return true;
}

engine::Node* PriceLabel::createPartPriceLabel(int amount, std::string picture) {
    engine::Node* node = engine::Node::create();
    node->setAnchorPoint(engine::Vec2(0, 0));
    engine::Label* label = engine::Label::createWithSystemFont(std::to_string(amount), "", 28);
    label->setAnchorPoint(engine::Vec2(0, 0.5f));
    label->setTextColor(engine::Color4B(255, 102, 0, 255));
    label->setPosition(0, 0);
    const engine::Size text = label->getContentSize();
    float pictureWidth = 0;
    if (engine::Sprite* sprite = engine::Sprite::create(picture)) {
        sprite->setAnchorPoint(engine::Vec2(0, 0.5f));
        sprite->setPosition(text.width + 10, 0);
        pictureWidth = sprite->getContentSize().width;
        node->addChild(sprite);
    }
    node->addChild(label);
    // Half the picture is counted: text 40 and picture 30 give 65, though the picture ends at 80.
    // kGap has to cover the other 15 to keep the next part clear.
    node->setContentSize(engine::Size(text.width + 10 + pictureWidth / 2, text.height));
    return node;
}
