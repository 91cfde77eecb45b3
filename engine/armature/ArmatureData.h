#pragma once

#include <string>
#include <vector>

#include "engine/armature/TransformData.h"

namespace engine {

// Read-only records of the skeleton part of an armature export. Loaded once by the
// ArmatureDataManager and shared by every armature created from them.

enum class DisplayType { Image = 0, Armature = 1, Particle = 2, Unsupported = 3 };

struct DisplayData {
    DisplayType type = DisplayType::Image;
    // Image: the atlas image name as exported ("parts/arm.png"); nested armature: its name.
    std::string name;
    // Particle displays only: the descriptor file, relative to the export's folder.
    std::string plist;
    // Placement of the display in its bone's space.
    TransformData skin;
};

struct BoneData {
    std::string name;
    std::string parent;  // "" (or an unknown name): a root bone of the armature
    TransformData rest;
    int z = 0;
    std::vector<DisplayData> displays;
};

struct ArmatureData {
    std::string name;
    float version = 0.1f;
    // In file order. Parents are known by name; the loader guarantees there is no cycle.
    std::vector<BoneData> bones;

    // May be null.
    const BoneData* findBone(const std::string& boneName) const {
        for (const BoneData& b : bones)
            if (b.name == boneName) return &b;
        return nullptr;
    }
};

// Per-image anchor from the export's texture table.
struct TextureData {
    std::string name;  // image name without extension, folders kept ("parts/arm")
    float pivotX = 0.5f, pivotY = 0.5f;
    float width = 0, height = 0;
};

}  // namespace engine
