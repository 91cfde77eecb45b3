#pragma once

#include <string>
#include <vector>

#include "engine/ui/LayoutNodeData.h"

namespace content {

// A node a scene looks up in a layout: its path of names from the layout's root
// ("NodeScroll/ListBtn") and the kind of node the scene uses it as.
struct NodeNeed {
    std::string path;
    engine::LayoutNodeData::Kind kind;
};

struct LayoutNeed {
    std::string file;  // "csb/ZoneScene/ZoneScene.csb"
    std::vector<NodeNeed> nodes;
};

// An action type of the animation scripts and how many parameters it reads; `minimum` types
// list item ids and take one or more.
struct ActionNeed {
    std::string type;
    int count;
    bool minimum;
    bool listsIds;  // its parameters are ids of other items
};

// What the module's scenes and scripts rely on in the packaged content, in one place for the
// generator and the checker.
class SceneNeeds {
public:
    static const std::vector<LayoutNeed>& layouts();
    static const std::vector<std::string>& pictures();
    static const std::vector<std::string>& languageKeys();
    // The thirty action types, in the controller's order.
    static const std::vector<ActionNeed>& actions();
    static const ActionNeed* action(const std::string& type);
    static const char* kindName(engine::LayoutNodeData::Kind kind);
    // Size of the dress-up zone's design area and how many dress cells a page shows.
    static constexpr float kDesignWidth = 720, kDesignHeight = 1280;
    static constexpr int kPageColumns = 4, kPageRows = 2;
};

}  // namespace content
