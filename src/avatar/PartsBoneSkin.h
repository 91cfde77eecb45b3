#pragma once

#include <map>
#include <string>

// One part of an item, as its skin.xml describes it: the avatar bone that anchors it, an
// optional item armature with its position, and the pictures it puts on avatar bones.
struct PartsBoneSkin {
    std::string rootbone;
    // Relative to the item folder; may be empty.
    std::string exportjson;
    // Decimal texts.
    std::string postionx;
    std::string postiony;
    // Avatar bone name -> frame name in the item's atlas; the first entry of a bone name wins.
    std::map<std::string, std::string> boneDisplays;
};
