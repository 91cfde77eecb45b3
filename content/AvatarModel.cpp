/*
 * Serves the avatar's fixed data from tables inside functions. The skeleton table is the source
 * for both the lookup by name and the grouping by type, so a changed row shows up in both. The
 * variant values are put together from family names instead, so a bone family added to the
 * skeleton needs an entry there too. The tables are built on first use and last until the program
 * ends, which keeps the references and pointers handed out valid.
 */
#include "content/AvatarModel.h"

#include <algorithm>

namespace content {

// Rows are not in parent order: "hair_back" names "head", which comes much later, so a parent has
// to be looked up by name and not taken from the rows before. Offsets add up along the parents:
// "head" stands 0 + 190 + 0 + 140 = 330 points above the root.
const std::vector<AvatarBone>& AvatarModel::bones() {
    // z is unique: back hair and back items behind the body, then legs and their dresses,
    // torso and its dresses, arms, head, front hair and the hand items on top.
    static const std::vector<AvatarBone> kBones = {
        {"root", "", 0, 0, 0, "", 0, 0},
        {"hip", "root", 0, 190, 1, "", 0, 0},
        {"hair_back", "head", 0, 0, 2, "hair", 80, 150},
        {"z_interface_back", "torso", 0, 95, 3, "interface_back", 0, 0},
        {"c_interface_back", "torso", -8, 95, 4, "interface_back", 0, 0},
        {"b_interface_back", "torso", 0, 95, 5, "interface_back", 0, 0},
        {"b_interface_righthand", "forearm_r", 0, -72, 6, "interface_righthand", 0, 0},
        {"b_interface_lefthand", "forearm_l", 0, -72, 7, "interface_lefthand", 0, 0},
        {"b_interface_chest", "torso", 0, 95, 8, "interface_chest", 0, 0},
        {"b_body_1", "torso", 0, 60, 9, "", 0, 0},
        {"leg_l", "hip", -20, 0, 10, "body", 30, 196},
        {"leg_r", "hip", 20, 0, 11, "body", 30, 196},
        {"under_bottom", "hip", 0, 0, 12, "underclothes", 46, 50},
        {"socks_l", "leg_l", 0, 0, 13, "socks", 30, 196},
        {"socks_r", "leg_r", 0, 0, 14, "socks", 30, 196},
        {"shoe_l", "leg_l", 0, 0, 15, "shoe", 40, 200},
        {"shoe_r", "leg_r", 0, 0, 16, "shoe", 40, 200},
        {"trousers_leg_l", "leg_l", 0, 0, 17, "trousers", 32, 180},
        {"trousers_leg_r", "leg_r", 0, 0, 18, "trousers", 32, 180},
        {"trousers_waist", "hip", 0, 0, 19, "trousers", 48, 34},
        {"torso", "hip", 0, 0, 20, "body", 50, 150},
        {"under_top", "torso", 0, 0, 21, "underclothes", 48, 140},
        {"dress_skirt", "hip", 0, 0, 22, "dress", 90, 130},
        {"clothes_body", "torso", 0, 0, 23, "clothes", 56, 156},
        {"dress_body", "torso", 0, 0, 24, "dress", 52, 150},
        {"z_body_1", "torso", 0, 60, 25, "", 0, 0},
        {"c_body_1", "torso", 6, 60, 26, "", 0, 0},
        {"z_interface_chest", "torso", 0, 95, 27, "interface_chest", 0, 0},
        {"c_interface_chest", "torso", 10, 95, 28, "interface_chest", 0, 0},
        {"arm_l", "torso", -42, 132, 29, "body", 22, 80},
        {"forearm_l", "arm_l", 0, -68, 30, "body", 22, 92},
        {"clothes_arm_l", "arm_l", 0, 0, 31, "clothes", 26, 80},
        {"arm_r", "torso", 42, 132, 32, "body", 22, 80},
        {"forearm_r", "arm_r", 0, -68, 33, "body", 22, 92},
        {"clothes_arm_r", "arm_r", 0, 0, 34, "clothes", 26, 80},
        {"head", "torso", 0, 140, 35, "body", 72, 136},
        {"hair_front", "head", 0, 0, 36, "hair", 80, 150},
        {"interface_face", "head", 0, 60, 37, "interface_face", 0, 0},
        {"z_interface_lefthand", "forearm_l", 0, -72, 38, "interface_lefthand", 0, 0},
        {"c_interface_lefthand", "forearm_l", 2, -72, 39, "interface_lefthand", 0, 0},
        {"z_interface_righthand", "forearm_r", 0, -72, 40, "interface_righthand", 0, 0},
        {"c_interface_righthand", "forearm_r", -2, -72, 41, "interface_righthand", 0, 0},
    };
    return kBones;
}

const AvatarBone* AvatarModel::bone(const std::string& name) {
    // An unknown name gives null, and so does the root's empty parent, which ends a walk up the
    // skeleton.
    for (const AvatarBone& b : bones())
        if (b.name == name) return &b;
    return nullptr;
}

// Builds a new map on each call, so a caller that loops should keep the result.
std::map<std::string, std::vector<std::string>> AvatarModel::typeBones() {
    std::map<std::string, std::vector<std::string>> out;
    // Bones without a type, such as "root", "hip" and "b_body_1", are left out. "shoe" gets
    // "shoe_l", then "shoe_r".
    for (const AvatarBone& b : bones())
        if (!b.type.empty()) out[b.type].push_back(b.name);
    return out;
}

const std::map<std::string, int>& AvatarModel::interfaceBones() {
    static const std::map<std::string, int> kBones = [] {
        std::map<std::string, int> m;
        // Five families times three prefixes give fifteen entries: "body_1" yields "z_body_1" 1,
        // "c_body_1" -1 and "b_body_1" 0.
        for (const char* family :
             {"interface_back", "interface_chest", "interface_righthand", "interface_lefthand", "body_1"}) {
            m[std::string("z_") + family] = 1;
            m[std::string("c_") + family] = -1;
            m[std::string("b_") + family] = 0;
        }
        return m;
    }();
    return kBones;
}

// Ends at 8, while the content checker accepts dress types up to 10, so a lookup has to allow for
// no entry.
const std::map<int, std::string>& AvatarModel::fidTypeNames() {
    static const std::map<int, std::string> kNames = {
        {1, "hair"},
        {2, "clothes"},
        {3, "trousers"},
        {4, "dress"},
        {5, "socks"},
        {6, "shoe"},
        {7, "interface_righthand"},
        {8, "interface_chest"},
    };
    return kNames;
}

const std::vector<std::string>& AvatarModel::genders() {
    static const std::vector<std::string> kGenders = {"girl", "boy"};
    return kGenders;
}

const std::vector<std::string>& AvatarModel::animations() {
    static const std::vector<std::string> kNames = {"standby", "wave", "jump", "walk", "cheer", "fall", "turn"};
    return kNames;
}

// Decides by exclusion: a name added to animations() counts as shipped unless it is also excluded
// here.
bool AvatarModel::shippedWithApplication(const std::string& animation) {
    return animation != "fall" && animation != "turn";
}

}  // namespace content
