#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "content/CheckReport.h"
#include "engine/ui/LayoutNodeData.h"

namespace content {

// Checks the layouts the scenes load: each reads with the engine's layout parser, holds every
// node the scenes look up with the kind they use it as, names pictures that exist, and the
// dress pages hold their four by two cells inside the design area.
class LayoutChecker {
public:
    // `read` gives a packaged file's bytes (null when missing).
    using Read = std::function<const std::string*(const std::string& path)>;
    static void check(const Read& read, CheckReport& report);
    // The child named `path` ("NodeScroll/ListBtn") the way the scenes find it, or null.
    static const engine::LayoutNodeData* find(const engine::LayoutNodeData& root, const std::string& path);
};

}  // namespace content
