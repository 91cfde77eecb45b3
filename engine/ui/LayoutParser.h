#pragma once

#include <memory>
#include <string>

#include "engine/ui/LayoutNodeData.h"

namespace engine {

// Reads the layout JSON format into LayoutNodeData. Unknown members are ignored; a known member
// of the wrong type or value, an unknown node type, or text that is not JSON fails the whole file.
class LayoutParser {
public:
    // Null on failure, with *error (when given) set to one line naming the member at fault,
    // e.g. `"children[2].position" must be [x, y]`.
    static std::shared_ptr<const LayoutNodeData> parse(const std::string& json, std::string* error);
};

}  // namespace engine
