#pragma once

#include <map>
#include <string>
#include <vector>

#include "content/Canvas.h"

namespace content {

// One packed atlas: the picture and its frame list (format 2 property list).
struct Atlas {
    std::string png;
    std::string plist;
    int width = 0, height = 0;
};

// Packs pictures into one atlas. Each picture is trimmed to its opaque box; the frame keeps the
// untrimmed size and the offset of the box, so a sprite of the frame is anchored as the whole
// picture was. Frames are placed in name order on shelves, which makes the result reproducible.
class AtlasPacker {
public:
    // The frame name is the lookup name ("d101_hair_front.png"). A later picture of the same
    // name replaces the earlier.
    void add(const std::string& frameName, Canvas&& picture);
    bool empty() const { return _pictures.empty(); }
    // `imageName` is the picture file named in the list's metadata, relative to the list.
    Atlas pack(const std::string& imageName) const;

private:
    std::map<std::string, Canvas> _pictures;
};

}  // namespace content
