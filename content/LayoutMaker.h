#pragma once

#include <map>
#include <string>

namespace content {

// The five layouts of the scenes in the engine's layout format, laid out for the 720 x 1280
// design area: every node the scenes look up (SceneNeeds) with the kind they use it as.
class LayoutMaker {
public:
    // Layout path ("csb/ZoneScene/ZoneScene.csb") -> file text.
    static std::map<std::string, std::string> layouts();
    // Size of a dress cell ("ImgBg" of the large tile) and of the dress pages.
    static constexpr float kCellWidth = 170, kCellHeight = 200;
    static constexpr float kPageWidth = 4 * kCellWidth, kPageHeight = 2 * kCellHeight + 10;
};

}  // namespace content
