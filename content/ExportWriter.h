#pragma once

#include <string>
#include <vector>

namespace content {

// What an armature export says, in the terms the generator thinks in: rotations in degrees
// clockwise, pictures anchored at their middle.
struct ExportKey {
    int fi = 0;
    float x = 0, y = 0;
    float rotation = 0;  // degrees, clockwise
    float scaleX = 1, scaleY = 1;
    int displayIndex = 0;
    std::string event;
    int easing = 0;
};

struct ExportTrack {
    std::string bone;
    std::vector<ExportKey> keys;  // ascending fi
};

struct ExportMovement {
    std::string name;
    int duration = 0;
    bool loop = false;
    int blendTicks = 0;
    std::vector<ExportTrack> tracks;
};

struct ExportBone {
    std::string name, parent;
    float x = 0, y = 0;
    int z = 0;
    std::string display;  // picture name ("girl/head.png"); "" for a bone without a display
};

struct ExportPicture {
    std::string name;  // without extension ("girl/head")
    float width = 0, height = 0;
};

struct ExportContents {
    std::string name;  // the armature and its animation entry
    std::vector<ExportBone> bones;
    std::vector<ExportMovement> movements;
    std::vector<ExportPicture> pictures;
    std::string atlasPlist, atlasPng;  // relative to the export's folder
};

// Writes version 1.6 exports: every member explicit, integers without a decimal point, reals
// with one, 24 frames per second (movement speed 0.4).
class ExportWriter {
public:
    static std::string write(const ExportContents& contents);
};

}  // namespace content
