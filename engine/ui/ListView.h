#pragma once

#include <vector>

#include "engine/ui/ScrollView.h"

namespace engine {

// A scroll view that lines its items up: vertically from the top down, or horizontally from
// the left, with itemsMargin points between neighbours, each centred across the list. The
// inner container grows to hold them all. Items are laid out when added or removed; after an
// item changes its size, requestDoLayout() (before the next draw) or forceDoLayout() (now).
class ListView : public ScrollView {
public:
    static ListView* create();
    bool init() override;

    // The list retains its items.
    void pushBackCustomItem(Widget* item);
    void insertCustomItem(Widget* item, size_t index);
    void removeItem(size_t index);
    void removeAllItems();
    Widget* getItem(size_t index) const;  // null when out of range
    // The items in order (not owned).
    std::vector<Widget*> getItems() const;
    // Position of an item in the list, or -1.
    int getIndex(const Widget* item) const;

    void setItemsMargin(float margin);
    float getItemsMargin() const { return _itemsMargin; }

    void requestDoLayout();
    void forceDoLayout();

    void setDirection(Direction direction) override;
    void setContentSize(const Size& size) override;
    void visit(Renderer& renderer, const AffineTransform& parentTransform) override;
    std::string getDescription() const override;

protected:
    ListView() = default;
    ~ListView() override;
    // Lays the items out first when asked to: where they draw depends on it.
    DrawnBounds computeDrawnBounds() override;

private:
    bool _layoutDirty = false;
    float _itemsMargin = 0;
    std::vector<RefPtr<Widget>> _items;
};

}  // namespace engine
