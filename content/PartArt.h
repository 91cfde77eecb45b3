#pragma once

#include <string>
#include <vector>

#include "content/Canvas.h"

namespace content {

// How one dress looks: its type, a shape variant and two colours.
struct DressLook {
    int fid = 1;
    int variant = 0;
    unsigned main = 0xcc3344, accent = 0xffffff;
};

// Procedural pictures of the avatar: body parts per gender, underclothes, and each dress type's
// parts. Every bone picture is drawn on a canvas centred on the bone (AvatarBone::halfW/halfH),
// in the bone's own coordinates, so it lands right with the bone's identity placement and the
// default middle anchor of a picture installed by frame name.
class PartArt {
public:
    static Canvas boneCanvas(const std::string& bone);
    // The body bones ("body" type) for "girl" or "boy".
    static Canvas body(const std::string& gender, const std::string& bone);
    // "under_top" and "under_bottom".
    static Canvas underclothes(const std::string& gender, const std::string& bone);
    // Bones a dress of this type draws on (types 1 to 6).
    static std::vector<std::string> dressBones(int fid);
    static Canvas dress(const DressLook& look, const std::string& bone);
    // The picture of a hand item (type 7) or chest item (type 8), centred where it is held.
    static Canvas item(const DressLook& look);
};

}  // namespace content
