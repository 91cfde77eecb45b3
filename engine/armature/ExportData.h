#pragma once

#include <string>
#include <vector>

#include "engine/armature/ArmatureData.h"
#include "engine/armature/MovementData.h"

namespace engine {

// Everything one armature export file describes, as the parser hands it over.
struct ExportData {
    std::vector<ArmatureData> armatures;
    std::vector<AnimationData> animations;  // animations[i] belongs to armatures[i] (same name)
    std::vector<TextureData> textures;
    std::vector<std::string> atlasFiles;   // relative to the export's folder
    std::vector<std::string> atlasImages;  // same order as atlasFiles; may be shorter or empty
    float contentScale = 1;
};

}  // namespace engine
