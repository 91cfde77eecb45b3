/*
 * Arranges small dress tiles in a grid that fills from the top left, row by row. The number of ids
 * decides the columns and the node's size, and the first tile's size sets the spacing for the
 * rest.
 */
#include "src/popup/IconNode.h"

#include "src/popup/IconDress.h"

IconNode* IconNode::create(std::vector<int> pids, std::function<void(bool)> callback) {
    auto* node = new IconNode();
    return engine::created(node, node->init(std::move(pids), std::move(callback)));
}

int IconNode::columnsFor(size_t count) {
    if (count == 0) return 0;
    return count == 3 || count == 4 ? 2 : 3;
}

bool IconNode::init(std::vector<int> pids, std::function<void(bool)> callback) {
    if (!engine::Node::init()) return false;
    icons.clear();
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    const size_t n = pids.size();
    const int columns = columnsFor(n);
    if (columns == 0) return true;
    // Examples: 2 ids give 215 * 2 - 10 = 420 wide and 205 high; 5 ids give 205 + 215 * (4 / 3) =
    // 420 high, the division being whole.
    if (columns == 2)
        setContentSize(engine::Size(420, 420));
    else if (n <= 2)
        setContentSize(engine::Size(215.0f * n - 10, 205));
    else
        setContentSize(engine::Size(635, 205 + 215.0f * ((n - 1) / 3)));
    const float H = getContentSize().height;
    float tw = 0, th = 0;
    for (size_t i = 0; i < n; ++i) {
        IconDress* tile = IconDress::create(pids[i], true);
        if (!tile) continue;
        if (i == 0) {
            tw = tile->getContentSize().width;
            th = tile->getContentSize().height;
        }
        tile->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        if (!tile->isHad())
            tile->setSelected(true);
        else
            tile->isTouchIconEnable(false);
        tile->addIconTouchEventListener(callback);
        const float column = float(i % columns), row = float(i / columns);
        // Node y grows upwards, so rows are subtracted from the height. With 205-point tiles and 5
        // ids, index 4 is column 1, row 1: x = 102.5 + 205 + 10 = 317.5 and y = 420 - 102.5 - 205
        // - 10 = 102.5.
        tile->setPosition(tw / 2 + column * tw + column * kGap, H - th / 2 - row * th - row * kGap);
        addChild(tile);
        icons.push_back(tile);
    }
    return true;
}
