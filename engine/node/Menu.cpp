/*
 * Turns one touch at a time into the selection and activation of child items. A touch that begins
 * on an item is claimed and tracked; each move selects whatever item lies under it, and the
 * release activates the selected item if the touch is still on it. Ending, cancelling and leaving
 * the stage clear both the tracking flag and the selection. The align methods only position the
 * children and have no part in touch handling.
 */
#include "engine/node/Menu.h"

#include <cstdio>

#include "engine/event/Touch.h"
#include "engine/node/MenuItemImage.h"
#include "engine/node/SceneHost.h"

namespace engine {

Menu* Menu::create() { return createWithArray({}); }

Menu* Menu::createWithArray(const std::vector<MenuItemImage*>& items) {
    auto* menu = new Menu();
    return created(menu, menu->initWithArray(items));
}

bool Menu::initWithArray(const std::vector<MenuItemImage*>& items) {
    if (!Layer::init()) return false;
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(sceneHost().getVisibleSize());
    int z = 0;
    for (MenuItemImage* item : items) {
        // The z-order counts only non-null entries, so {a, null, b} gives a 0 and b 1, and later
        // items lie in front of earlier ones.
        if (item) addChild(item, z++);
    }
    setTouchEnabled(true);
    setSwallowsTouches(true);
    return true;
}

Menu::~Menu() { setSelectedItem(nullptr); }

void Menu::setSelectedItem(MenuItemImage* item) {
    // Moves within the same item end here, so it is not unselected and selected again on each one.
    if (item == _selectedItem.get()) return;
    if (_selectedItem) _selectedItem->unselected();
    _selectedItem.reset(item);
    if (_selectedItem) _selectedItem->selected();
}

MenuItemImage* Menu::itemForTouch(Touch* touch) {
    // An item's rect() is in its parent's space, which is this menu's, so the touch is brought
    // into that space before the test.
    const Vec2 local = convertToNodeSpace(touch->getLocation());
    const std::vector<Node*>& children = getChildren();
    // Front-most first: the last drawn child is on top.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItemImage*>(*it);
        if (item && item->isVisible() && item->isEnabled() && item->rect().containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch, Event*) {
    // While one touch is tracked a second is refused, so two fingers cannot fight over the
    // selection.
    if (!_enabled || _tracking || !isVisible()) return false;
    // A hidden ancestor keeps the menu from being drawn although its own flag still says visible,
    // so the whole chain is checked.
    for (Node* p = getParent(); p; p = p->getParent()) {
        if (!p->isVisible()) return false;
    }
    MenuItemImage* item = itemForTouch(touch);
    if (!item) return false;
    _tracking = true;
    setSelectedItem(item);
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event*) {
    // Off the items this selects null. Sliding onto another item selects that one, and the release
    // then activates it rather than the item where the touch began.
    if (_tracking) setSelectedItem(itemForTouch(touch));
}

void Menu::onTouchEnded(Touch* touch, Event*) {
    if (!_tracking) return;
    _tracking = false;
    MenuItemImage* item = itemForTouch(touch);
    // A release on an item that was not the selected one activates nothing.
    if (item && item == _selectedItem.get()) {
        const RefPtr<MenuItemImage> kept(item);  // the callback may remove the menu and its items
        setSelectedItem(nullptr);
        item->activate();
        return;
    }
    setSelectedItem(nullptr);
}

void Menu::onTouchCancelled(Touch*, Event*) {
    _tracking = false;
    setSelectedItem(nullptr);
}

void Menu::onExit() {
    // A touch cut short by leaving the stage may get no end call; a flag left set would make
    // onTouchBegan refuse later touches.
    _tracking = false;
    setSelectedItem(nullptr);
    Layer::onExit();
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    // Starting at minus one padding cancels the extra one the loop adds. Widths 40 and 60 with
    // padding 10 give 110, so x starts at -55 and the items are centred at -35 and 25. This relies
    // on items anchored in their middle.
    float width = -padding;
    for (Node* child : getChildren()) width += child->getContentSize().width * child->getScaleX() + padding;
    float x = -width / 2;
    for (Node* child : getChildren()) {
        const float w = child->getContentSize().width * child->getScaleX();
        child->setPosition(x + w / 2, 0);
        x += w + padding;
    }
}

void Menu::alignItemsVerticallyWithPadding(float padding) {
    float height = -padding;
    for (Node* child : getChildren()) height += child->getContentSize().height * child->getScaleY() + padding;
    // The column is filled from the top down, as y points up: two items 20 high with padding 10
    // give a height of 50 and centres at 15 and -15.
    float y = height / 2;
    for (Node* child : getChildren()) {
        const float h = child->getContentSize().height * child->getScaleY();
        child->setPosition(0, y - h / 2);
        y -= h + padding;
    }
}

std::string Menu::getDescription() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "<Menu | tag = %d>", getTag());
    return buf;
}

}  // namespace engine
