#pragma once

#include <vector>

#include "engine/node/Layer.h"
#include "engine/node/MenuItemImage.h"

namespace engine {

// A layer of MenuItemImage children that takes single touches (swallowing): a touch that
// begins on an enabled, visible item selects it, moving off and on follows, and ending on it
// activates it. Positioned at the origin, its content size is the visible area.
class Menu : public Layer {
public:
    static Menu* create();
    // Null entries are skipped, so a list may end with nullptr.
    static Menu* createWithArray(const std::vector<MenuItemImage*>& items);
    template <typename... Rest>
    static Menu* create(MenuItemImage* first, Rest... rest) {
        return createWithArray({first, rest...});
    }

    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }
    // Lays the items out in a row / column centred on the menu's origin, `padding` apart.
    void alignItemsHorizontallyWithPadding(float padding);
    void alignItemsVerticallyWithPadding(float padding);

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void onExit() override;

    std::string getDescription() const override;

protected:
    Menu() = default;
    ~Menu() override;
    bool initWithArray(const std::vector<MenuItemImage*>& items);
    // The front-most enabled, visible item under a design point; null when none.
    MenuItemImage* itemForTouch(Touch* touch);
    void setSelectedItem(MenuItemImage* item);

    RefPtr<MenuItemImage> _selectedItem;  // while a touch is on it
    bool _enabled = true;
    bool _tracking = false;
};

}  // namespace engine
