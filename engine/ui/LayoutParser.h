#pragma once

#include <memory>
#include <string>

#include "engine/base/Result.h"
#include "engine/ui/LayoutNodeData.h"

namespace engine {

// Reads the layout JSON format into LayoutNodeData. Unknown members are ignored; a known member
// of the wrong type or value, an unknown node type, or text that is not JSON fails the whole file.
class LayoutParser {
public:
    using Parsed = Result<std::shared_ptr<const LayoutNodeData>>;

    // The tree (never null), or one line naming the member at fault, e.g.
    // `"children[2].position" must be [x, y]`.
    static Parsed parse(const std::string& json);
};

}  // namespace engine
