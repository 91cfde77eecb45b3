#pragma once

#include <functional>
#include <string>

#include "engine/node/Node.h"
#include "src/data/DressData.h"

namespace engine {
class ImageView;
class Sprite;
class Text;
}  // namespace engine

// The tile of one dress: picture, name, charm, price with its currency (or the owned mark), sale
// picture, time-limit marks and a selection highlight, from the large or the small layout. A
// press released within 20 points toggles the selection and reports it; a longer move is a drag
// and does nothing, and the tile lets the touch through so a page view around it still turns.
// The dress record, price and owned mark are fixed at creation. Lives in the node tree; children
// hung on it (downloads) end with it. Engine thread only.
class IconDress : public engine::Node {
public:
    static IconDress* create(int pid, bool small);
    // Builds the tile; true, also when the layout or some of its nodes are missing (one line each,
    // that part left out).
    bool initWithId(int pid);

    bool isSelected() const { return selected; }
    // Shows the highlight and the selection mark when `b`.
    void setSelected(bool b);
    int getPriceType() const { return dressData.priceType; }
    int getPrice() const { return dressData.price; }
    int getCharm() const { return dressData.charm; }
    // Whether the own user owns it; false while the own user's record is not there.
    bool isHad() const;
    void isTouchIconEnable(bool b);
    void addIconTouchEventListener(const std::function<void(bool)>& callback);
    void checkShowTime();
    void checkShowPrice();
    // Click handler of the tile's background.
    void onTouchIconCallBack(engine::Ref* sender);

    const DressData& getDressData() const { return dressData; }
    // The loaded layout (null when it could not be loaded), and its picture sprite (may be null).
    engine::Node* getRootNode() const { return rootNode; }
    engine::Sprite* getIconSprite() const { return spIcon; }
    // The price badge (null for an owned dress); a child of the tile.
    engine::Node* getPriceBadge() const { return priceBadge; }

    static const char* const LAYOUT;
    static const char* const SMALL_LAYOUT;
    // A move of this many points or more between press and release is a drag.
    static constexpr float kTapDistance = 20.0f;
    // The currency picture of a price type.
    static const char* currencyPicture(int priceType);

protected:
    IconDress() = default;

private:
    void findNodes(const std::string& layout);
    void showPictures();

    // Layout nodes; each may be null when the layout lacks it. Children of rootNode.
    engine::Sprite* spIcon = nullptr;
    engine::Sprite* spSale = nullptr;
    engine::Sprite* spDay = nullptr;
    engine::Sprite* spDayIsHad = nullptr;
    engine::ImageView* imgBg = nullptr;
    engine::ImageView* imgBgYellow = nullptr;
    engine::ImageView* spRed = nullptr;
    engine::Text* labName = nullptr;
    engine::Text* labCharm = nullptr;
    engine::Text* labDay = nullptr;
    engine::Text* labDayIsHad = nullptr;
    engine::Text* labForver = nullptr;
    engine::Text* labHad = nullptr;
    engine::Node* rootNode = nullptr;
    bool selected = false;
    bool small = false;
    std::function<void(bool)> touchCallback;
    DressData dressData;
    engine::Node* priceBadge = nullptr;
};
