#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Small avatar content written by the tests: an armature export with its atlas, bone.xml, and
// item folders (skin.xml, atlas, item armatures), all as the real files.
namespace avatartest {

// Bones of the test avatar, by name, with their draw order (z) and place. Every bone has one
// picture of the export's own atlas ("parts/<bone>.png", grey) except "root".
struct TestBone {
    std::string name;
    int z;
    float x, y;
};
const std::vector<TestBone>& avatarBones();

// An export of the armature `name` whose one movement "stand" (24 frames, looping) keeps every
// bone still; `eventText` non-empty raises that frame event on "body" at frame 2. The atlas is
// named in the export ("<name>0.plist", "<name>0.png"), 16 x 16 grey per picture.
std::string avatarExport(const std::string& name, const std::string& eventText = "");

// The bone.xml of the test avatar (types hair, clothes, trousers, dress, socks, shoe, body,
// underclothes, interface_righthand, interface_chest; "dress" shares the bones of clothes and
// trousers, and "shoe" also lists a bone the avatar lacks).
std::string boneXml();

// Frames of one atlas: each a solid square of a colour (premultiplied ARGB), packed in a row.
struct AtlasFrame {
    std::string name;
    uint32_t colour;
    int size = 16;
};
// Writes `folder`/`png` and `folder`/`plist` (format 2, the picture named in its metadata).
bool writeAtlas(const std::string& folder, const std::string& png, const std::string& plist,
                const std::vector<AtlasFrame>& frames);

// One part of an item.
struct TestPart {
    std::string rootbone, exportjson, x = "0", y = "0";
    std::vector<std::pair<std::string, std::string>> displays;  // boneName, pngName (document order)
};
// The skin.xml text of an item.
std::string skinXml(const std::string& type, const std::string& id, const std::string& bigPng, const std::string& plist,
                    const std::vector<TestPart>& parts);

// An item folder: skin.xml naming "item.png"/"item.plist", and that atlas with one frame per
// distinct pngName of the parts, all in `colour`. False when a file could not be written.
bool writeItem(const std::string& folder, const std::string& type, const std::vector<TestPart>& parts, uint32_t colour);

// An item armature export `name` (a bone "rootbone", with `withRootbone`, else "handle") with
// one picture in `colour`, its atlas beside it in `folder`.
bool writeItemArmature(const std::string& folder, const std::string& name, uint32_t colour, bool withRootbone = true);

// The text of a file; "" when missing.
std::string readText(const std::string& path);
bool writeText(const std::string& path, const std::string& text);

constexpr uint32_t kGrey = 0xff808080u;
constexpr uint32_t kRed = 0xffff0000u;
constexpr uint32_t kGreen = 0xff00ff00u;
constexpr uint32_t kBlue = 0xff0000ffu;
constexpr uint32_t kYellow = 0xffffff00u;
constexpr uint32_t kCyan = 0xff00ffffu;
constexpr uint32_t kMagenta = 0xffff00ffu;

}  // namespace avatartest
