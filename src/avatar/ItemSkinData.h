#pragma once

#include <string>
#include <vector>

#include "src/avatar/PartsBoneSkin.h"

// The skin description of one dress item (its folder's skin.xml), read once and shared.
struct ItemSkinData {
    // The item's type name ("hair", "dress", "interface_righthand", ...).
    std::string type;
    // As written in the file; kept, not used.
    std::string id;
    // Relative to the item folder: the atlas image and its frame list.
    std::string bigPng;
    std::string plist;
    // Document order.
    std::vector<PartsBoneSkin> partsBoneSkins;
};
