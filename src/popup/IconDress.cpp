/*
 * Builds a tile for one dress out of a layout file and keeps its selection state. Creation stores
 * the dress record, loads the layout, looks up its nodes and then fills in pictures, texts, price
 * and time marks; these later steps read the record and the node pointers, so the order matters.
 * Afterwards a click on the background flips the selection and passes the new state to one stored
 * callback. A node the layout lacks stays null and is skipped wherever it is used.
 */
#include "src/popup/IconDress.h"

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/base/WeakRef.h"
#include "engine/node/Label.h"
#include "engine/node/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/Text.h"
#include "src/data/UserData.h"
#include "src/data/UserDataList.h"
#include "src/data/ZoneData.h"
#include "src/tools/LayoutChild.h"
#include "src/tools/RelativePath.h"
#include "src/tools/SupportTool.h"

const char* const IconDress::LAYOUT = "csb/Common/DressIcon.csb";
const char* const IconDress::SMALL_LAYOUT = "csb/Common/DressIconSmall.csb";

// Types 1 and 2 have pictures of their own; any other value, 3 as well as an unknown one, falls to
// the lollipop picture, so the result is never null.
const char* IconDress::currencyPicture(int priceType) {
    switch (priceType) {
        case 1: return "icon/kubi_icon.png";
        case 2: return "icon/diamond_icon.png";
        default: return "icon/lolipop_icon.png";
    }
}

IconDress* IconDress::create(int pid, bool small) {
    auto* icon = new IconDress();
    // initWithId picks the layout by this flag, so it is set first.
    icon->small = small;
    icon->setIgnoreAnchorPointForPosition(false);
    const bool built = icon->initWithId(pid);
    // Hides the highlight nodes, whatever visibility the layout gave them.
    if (built) icon->setSelected(false);
    return engine::created(icon, built);
}

bool IconDress::initWithId(int pid) {
    dressData = ZoneData::GetInstance()->getDressData(pid);
    const std::string layout = small ? SMALL_LAYOUT : LAYOUT;
    rootNode = engine::LayoutLoader::createNode(layout);
    if (!rootNode) return true;  // the loader named the file; an empty tile
    addChild(rootNode);
    findNodes(layout);
    showPictures();
    if (labName) labName->setString(SupportTool::AStrToUTF8(dressData.pname));
    if (labCharm) labCharm->setString(std::to_string(dressData.charm));
    checkShowPrice();
    checkShowTime();
    if (imgBg) {
        setContentSize(imgBg->getContentSize());
        imgBg->setTouchEnabled(true);
        // The listener holds a weak reference: it does not keep the tile alive, and a click that
        // arrives after the tile is gone finds null and does nothing.
        engine::WeakRef<IconDress> self(this);
        imgBg->addClickEventListener([self](engine::Ref* sender) {
            if (IconDress* icon = self.get()) icon->onTouchIconCallBack(sender);
        });
        // A page view holding the tile must still see the touch to turn on a swipe.
        imgBg->setSwallowTouches(false);
    }
    return true;
}

void IconDress::findNodes(const std::string& layout) {
    using engine::ImageView;
    using engine::Sprite;
    using engine::Text;
    spIcon = LayoutChild::find<Sprite>(rootNode, "SpIcon", layout, "sprite");
    spSale = LayoutChild::find<Sprite>(rootNode, "SpSale", layout, "sprite");
    spDay = LayoutChild::find<Sprite>(rootNode, "SpDay", layout, "sprite");
    spDayIsHad = LayoutChild::find<Sprite>(rootNode, "SpDayIsHad", layout, "sprite");
    imgBg = LayoutChild::find<ImageView>(rootNode, "ImgBg", layout, "image view");
    imgBgYellow = LayoutChild::find<ImageView>(rootNode, "ImgBgYellow", layout, "image view");
    spRed = LayoutChild::find<ImageView>(rootNode, "SpRed", layout, "image view");
    labName = LayoutChild::find<Text>(rootNode, "LabName", layout, "text");
    labCharm = LayoutChild::find<Text>(rootNode, "LabCharm", layout, "text");
    labDay = LayoutChild::find<Text>(rootNode, "LabDay", layout, "text");
    labDayIsHad = LayoutChild::find<Text>(rootNode, "LabDayIsHad", layout, "text");
    labForver = LayoutChild::find<Text>(rootNode, "LabForver", layout, "text");
    labHad = LayoutChild::find<Text>(rootNode, "LabHad", layout, "text");
}

namespace {

// The picture of a local file named by the catalogue, or null. The folder and the file name come
// from a reply: a path that leaves the writable folder is not read.
engine::Texture2D* localPicture(const std::string& file) {
    // The path is checked before the disk is touched. An empty name, a path that leaves the folder
    // and a missing file all end as null, so callers have one case to handle.
    if (file.empty() || !RelativePath::isContained(file)) return nullptr;
    if (!engine::FileUtils::getInstance()->isFileExist(file)) return nullptr;
    return engine::TextureCache::getInstance()->addImage(file);
}

}  // namespace

void IconDress::showPictures() {
    // Without a local picture the icon sprite keeps what the layout gave it, while the sale sprite
    // below is hidden.
    if (engine::Texture2D* picture = localPicture(dressData.iconFile); picture && spIcon) spIcon->setTexture(picture);
    if (!spSale) return;
    engine::Texture2D* sale = localPicture(dressData.saleIconFile);
    if (sale) spSale->setTexture(sale);
    spSale->setVisible(sale != nullptr);
}

// Does not run the tap callback, so code can set the state without being called back.
void IconDress::setSelected(bool b) {
    selected = b;
    if (imgBgYellow) imgBgYellow->setVisible(b);
    if (spRed) spRed->setVisible(b);
}

bool IconDress::isHad() const {
    // The record is asked on every call, while the labels and the badge keep the answer they were
    // built with.
    UserData* me = UserDataList::GetInstance()->getMyUserData();
    return me && me->isHadSkin(dressData.pid);
}

void IconDress::isTouchIconEnable(bool b) {
    if (imgBg) imgBg->setTouchEnabled(b);
}

void IconDress::addIconTouchEventListener(const std::function<void(bool)>& callback) { touchCallback = callback; }

void IconDress::checkShowPrice() {
    if (isHad()) {
        if (labHad) labHad->setVisible(true);
        return;
    }
    if (labHad) labHad->setVisible(false);
    engine::Node* badge = engine::Node::create();
    badge->setAnchorPoint(engine::Vec2(0.5f, 0));
    engine::Label* amount = engine::Label::createWithSystemFont(std::to_string(getPrice()), "", 20);
    amount->setTextColor(engine::Color4B(142, 142, 142, 255));
    amount->setAnchorPoint(engine::Vec2(0, 0.5f));
    amount->setPosition(0, 0);
    const float labelWidth = amount->getContentSize().width;
    float currencyWidth = 0;
    if (engine::Sprite* currency = engine::Sprite::create(currencyPicture(getPriceType()))) {
        currency->setAnchorPoint(engine::Vec2(0, 0.5f));
        currency->setPosition(labelWidth + 10, 0);
        currencyWidth = currency->getContentSize().width;
        badge->addChild(currency);
    }
    badge->addChild(amount);
    // The width counts half of the currency picture: a 30 point label and a 40 point picture give
    // 30 + 10 + 20 = 60, so with its anchor at 0.5 the badge starts 30 points left of the tile's
    // middle. When the picture cannot be created its share is 0.
    badge->setContentSize(engine::Size(labelWidth + 10 + currencyWidth / 2, amount->getContentSize().height));
    // initWithId calls this before it sets the tile's content size, so the background is measured
    // directly.
    const engine::Size tile = imgBg ? imgBg->getContentSize() : getContentSize();
    badge->setPosition(tile.width / 2, tile.height / 12);
    badge->setName("priceBadge");
    addChild(badge);
    priceBadge = badge;
}

void IconDress::checkShowTime() {
    // All five marks are hidden first, so a repeated call cannot leave those of an earlier state
    // visible.
    for (engine::Node* mark : {static_cast<engine::Node*>(labDay), static_cast<engine::Node*>(labDayIsHad),
                               static_cast<engine::Node*>(labForver), static_cast<engine::Node*>(spDay),
                               static_cast<engine::Node*>(spDayIsHad)})
        if (mark) mark->setVisible(false);
    engine::Node* shown[2] = {nullptr, nullptr};
    // Tested before ownership: an owned dress with the value 0 shows labForver, not labDayIsHad.
    if (dressData.forever == 0) {
        shown[0] = labForver;
    } else if (isHad()) {
        shown[0] = labDayIsHad;
        shown[1] = spDayIsHad;
    } else {
        shown[0] = labDay;
        shown[1] = spDay;
    }
    for (engine::Node* mark : shown)
        if (mark) mark->setVisible(true);
}

void IconDress::onTouchIconCallBack(engine::Ref*) {
    if (!imgBg) return;
    // Measured straight from press to release, whatever the path between. A press at (100, 100)
    // released at (112, 116) is 20 points away and ignored; released at (112, 115) it is about
    // 19.2 and toggles.
    if (imgBg->getTouchBeganPosition().distance(imgBg->getTouchEndPosition()) >= kTapDistance) return;
    // The state changes before the callback runs: ShopWindow recomputes its sums from isSelected()
    // inside it and would otherwise read the old selection.
    setSelected(!selected);
    if (!touchCallback) return;
    engine::log("icon pid %d", dressData.pid);
    // The owner may rebuild its tiles from the callback: keep this tile and the callback alive.
    const engine::RefPtr<IconDress> keep(this);
    std::function<void(bool)> callback = touchCallback;
    callback(selected);
}
