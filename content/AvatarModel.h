#pragma once

#include <map>
#include <string>
#include <vector>

namespace content {

// One bone of the avatar skeleton. Both genders share the skeleton, so every dress fits both.
// Coordinates are points, y up, relative to the parent; the root sits between the feet.
struct AvatarBone {
    std::string name, parent;
    float x = 0, y = 0;
    int z = 0;
    std::string type;            // type name of bone.xml ("hair", "body", "interface_chest", ...), "" none
    float halfW = 0, halfH = 0;  // half size of the pictures drawn for this bone (centred on it)
};

// The avatar's skeleton, its type names and the animations of the exports.
class AvatarModel {
public:
    static const std::vector<AvatarBone>& bones();
    static const AvatarBone* bone(const std::string& name);
    // Type name -> bone names in skeleton order: the content of "AnimatonData/bone.xml".
    static std::map<std::string, std::vector<std::string>> typeBones();
    // The fifteen interface bones of the item skin tables with their variant value.
    static const std::map<std::string, int>& interfaceBones();
    // fid "1".."8" -> type name.
    static const std::map<int, std::string>& fidTypeNames();

    static const std::vector<std::string>& genders();  // "girl", "boy"
    // Every animation name; the first is "standby".
    static const std::vector<std::string>& animations();
    // Whether the application ships the export (the others are base action packages).
    static bool shippedWithApplication(const std::string& animation);
    static std::string fullName(const std::string& gender, const std::string& animation) {
        return gender + "_" + animation;
    }
};

}  // namespace content
