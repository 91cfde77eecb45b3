#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/base/Result.h"
#include "engine/node/Node.h"
#include "engine/ui/LayoutNodeData.h"

namespace engine {

// Builds node trees from layout files (JSON; the file names end in ".csb" by the module's
// habit). A file is found through the search paths, parsed once and kept; every createNode
// builds a fresh tree from it. Engine thread only.
class LayoutLoader {
public:
    static LayoutLoader* getInstance();
    static void destroyInstance();

    // A new autoreleased tree, or null — after one log line naming the file and what is wrong
    // with it — when the file is missing, not JSON, or has a member of the wrong type.
    static Node* createNode(const std::string& path);
    // Builds a tree from parsed data (what createNode does once the file is read).
    static Node* createNode(const LayoutNodeData& data);

    using Loaded = Result<std::shared_ptr<const LayoutNodeData>>;

    // The parsed file (never null), or why it cannot be read (also logged).
    Loaded load(const std::string& path);
    // Forgets every parsed file, so changed files are read again.
    void purgeCache() { _cache.clear(); }

private:
    LayoutLoader() = default;
    std::map<std::string, std::shared_ptr<const LayoutNodeData>> _cache;  // by full path
};

}  // namespace engine
