#pragma once

#include <functional>
#include <vector>

#include "engine/node/Node.h"

class IconDress;

// The checkout's grid of small dress tiles, one per id in order: two columns for 3 or 4 ids,
// three otherwise, 10 points apart. Dresses the own user lacks start selected (to be bought);
// owned ones are fixed tiles that take no taps.
class IconNode : public engine::Node {
public:
    // `callback` is every tile's tap callback (may be empty).
    static IconNode* create(std::vector<int> pids, std::function<void(bool)> callback);
    bool init(std::vector<int> pids, std::function<void(bool)> callback);

    // The tiles, children of this node, in the order of the ids.
    const std::vector<IconDress*>& getIcons() const { return icons; }
    // Columns of a grid of `count` tiles (0 for none).
    static int columnsFor(size_t count);

    static constexpr float kGap = 10;

protected:
    IconNode() = default;

private:
    using engine::Node::init;

    std::vector<IconDress*> icons;
};
