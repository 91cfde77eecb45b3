/*
 * Keeps an ordered vector of retained items in step with the children of the inner container and
 * computes their positions from it. Adding, removing, resizing or changing the margin or direction
 * lays everything out at once through forceDoLayout. requestDoLayout only sets a flag, which the
 * next computeDrawnBounds or visit acts on, whichever comes first.
 */
#include "engine/ui/ListView.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace engine {

ListView* ListView::create() {
    auto* view = new ListView();
    return created(view, view->init());
}

ListView::~ListView() = default;

std::vector<Widget*> ListView::getItems() const {
    std::vector<Widget*> items;
    for (const RefPtr<Widget>& item : _items) items.push_back(item.get());
    return items;
}

bool ListView::init() { return ScrollView::init(); }

void ListView::pushBackCustomItem(Widget* item) { insertCustomItem(item, _items.size()); }

void ListView::insertCustomItem(Widget* item, size_t index) {
    if (!item) return;
    if (item->getParent()) {
        engine::log("ListView: item %s already has a parent %s", item->getDescription().c_str(),
                    item->getParent()->getDescription().c_str());
        return;
    }
    // An index past the end appends.
    index = std::min(index, _items.size());
    _items.emplace(_items.begin() + static_cast<std::ptrdiff_t>(index), item);
    _inner->addChild(item);
    forceDoLayout();
}

void ListView::removeItem(size_t index) {
    if (index >= _items.size()) return;
    // Holds a reference until the function returns, so the item outlives both its slot in the
    // vector and its removal from the container.
    const RefPtr<Widget> item = std::move(_items[index]);
    _items.erase(_items.begin() + static_cast<std::ptrdiff_t>(index));
    _inner->removeChild(item.get(), true);
    forceDoLayout();
}

void ListView::removeAllItems() {
    for (const RefPtr<Widget>& item : _items) _inner->removeChild(item.get(), true);
    _items.clear();
    forceDoLayout();
}

Widget* ListView::getItem(size_t index) const { return index < _items.size() ? _items[index].get() : nullptr; }

int ListView::getIndex(const Widget* item) const {
    auto it = std::find_if(_items.begin(), _items.end(), [item](const RefPtr<Widget>& w) { return w == item; });
    return it == _items.end() ? -1 : static_cast<int>(it - _items.begin());
}

void ListView::setItemsMargin(float margin) {
    if (_itemsMargin == margin) return;
    _itemsMargin = margin;
    forceDoLayout();
}

void ListView::setDirection(Direction direction) {
    ScrollView::setDirection(direction);
    // Must follow the base call, because the layout reads the direction back through getDirection.
    forceDoLayout();
}

void ListView::setContentSize(const Size& size) {
    ScrollView::setContentSize(size);
    forceDoLayout();
}

void ListView::forceDoLayout() {
    // Cleared before the early return, so a request made while there is no inner container is
    // dropped.
    _layoutDirty = false;
    if (!_inner) return;
    const Size& view = getContentSize();
    const bool horizontal = getDirection() == Direction::HORIZONTAL;
    auto sizeOf = [](const Widget* item) {
        const Size& s = item->getContentSize();
        // The absolute value keeps the length of a mirrored item (negative scale) positive.
        return Size(s.width * std::fabs(item->getScaleX()), s.height * std::fabs(item->getScaleY()));
    };
    float total = 0;
    for (size_t i = 0; i < _items.size(); ++i) {
        const Size s = sizeOf(_items[i].get());
        // The margin goes between neighbours only: three items 40 high with margin 10 give 40 + 50
        // + 50 = 140.
        total += (horizontal ? s.width : s.height) + (i > 0 ? _itemsMargin : 0);
    }
    const Size inner =
        horizontal ? Size(std::max(total, view.width), view.height) : Size(view.width, std::max(total, view.height));
    setInnerContainerSize(inner);
    // The y axis points up, so a vertical list starts at the container's height and counts down.
    // Since that height is at least the view's, a short list still begins at the top.
    float cursor = horizontal ? 0 : inner.height;  // left edge, or top edge, of the next item
    for (const RefPtr<Widget>& entry : _items) {
        Widget* item = entry.get();
        const Size s = sizeOf(item);
        const Vec2 a = item->getAnchorPoint();
        if (horizontal) {
            item->setPosition(cursor + a.x * s.width, (inner.height - s.height) / 2 + a.y * s.height);
            cursor += s.width + _itemsMargin;
        } else {
            // For a 100 x 40 item anchored at (0.5, 0.5), with the cursor at 140 in a container
            // 200 wide, this gives x = 50 + 50 and y = 100 + 20.
            item->setPosition((inner.width - s.width) / 2 + a.x * s.width, cursor - s.height + a.y * s.height);
            cursor -= s.height + _itemsMargin;
        }
    }
}

void ListView::requestDoLayout() {
    _layoutDirty = true;
    // Moving items changes where the list draws, so the bounds go stale with the layout.
    markDrawnBoundsDirty();
}

DrawnBounds ListView::computeDrawnBounds() {
    if (_layoutDirty) forceDoLayout();
    return ScrollView::computeDrawnBounds();
}

void ListView::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    if (_layoutDirty) forceDoLayout();
    ScrollView::visit(renderer, parentTransform);
}

std::string ListView::getDescription() const { return "<ListView | tag = " + std::to_string(getTag()) + ">"; }

}  // namespace engine
