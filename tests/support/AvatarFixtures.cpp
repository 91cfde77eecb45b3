/*
 * Builds armature exports, item descriptions and atlases as text and pictures, so that tests can
 * load avatar content made on the spot. The text is joined from strings without escaping, so names
 * passed in must hold no quotes or markup characters. exportText is the common base of the
 * avatar's export and an item's armature, and puts together what boneEntry and key return.
 * writeItem and writeItemArmature store such text beside a picture from writeAtlas, using the same
 * file and frame names in both. avatarExport takes its bones from avatarBones, but boneXml spells
 * the names out again, so a renamed bone needs both changed.
 */
#include "tests/support/AvatarFixtures.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <tuple>

#include "engine/render/Image.h"

namespace avatartest {

// Places are at least 20 apart while the export gives each picture 16 x 16, so neighbours keep a
// gap of 4. The z values are distinct and rise from 0 to 15 in list order. The list is built on
// the first call and shared by later ones.
const std::vector<TestBone>& avatarBones() {
    // Laid out on a grid so that each bone's picture has a place of its own in a drawing.
    static const std::vector<TestBone> bones = {
        {"root", 0, 0, 0},
        {"body", 1, 0, 20},
        {"underclothes", 2, 20, 20},
        {"clothes", 3, 40, 20},
        {"trousers", 4, 60, 20},
        {"dress", 5, 80, 20},
        {"socks", 6, 0, 40},
        {"shoe", 7, 20, 40},
        {"hair", 8, 40, 40},
        {"hair_back", 9, 60, 40},
        {"z_interface_righthand", 10, 0, 60},
        {"c_interface_righthand", 11, 20, 60},
        {"b_interface_righthand", 12, 40, 60},
        {"z_interface_chest", 13, 60, 60},
        {"c_interface_chest", 14, 80, 60},
        {"b_interface_chest", 15, 100, 60},
    };
    return bones;
}

namespace {

// Stream output drops trailing zeros: 20.0f becomes 20 and 0.5f stays 0.5, both valid JSON
// numbers.
std::string num(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// Offsets are 0 and scales 1, so a key leaves the bone where its bone_data puts it. With an empty
// evt the member is left out, not written as an empty string.
std::string key(int fi, const std::string& evt = "") {
    std::string k =
        "{ \"fi\": " + std::to_string(fi) +
        ", \"dI\": 0, \"x\": 0.0, \"y\": 0.0, \"z\": 0, \"cX\": 1.0, \"cY\": 1.0, \"kX\": 0.0, \"kY\": 0.0, "
        "\"twE\": 0, \"tweenFrame\": true";
    if (!evt.empty()) k += ", \"evt\": \"" + evt + "\"";
    return k + " }";
}

std::string boneEntry(const std::string& name, const std::string& parent, int z, float x, float y,
                      const std::string& picture) {
    std::string b = "{ \"name\": \"" + name + "\", \"parent\": \"" + parent + "\", \"x\": " + num(x) +
                    ", \"y\": " + num(y) + ", \"z\": " + std::to_string(z) +
                    ", \"cX\": 1.0, \"cY\": 1.0, \"kX\": 0.0, \"kY\": 0.0";
    // A bone without a picture gets no display_data at all, which is how a root bone carries its
    // children without showing anything itself.
    if (!picture.empty()) {
        b += ", \"display_data\": [ { \"name\": \"" + picture +
             "\", \"displayType\": 0, \"skin_data\": [ { \"x\": 0.0, \"y\": 0.0, \"cX\": 1.0, \"cY\": 1.0, "
             "\"kX\": 0.0, \"kY\": 0.0 } ] } ]";
    }
    return b + " }";
}

std::string join(const std::vector<std::string>& items) {
    std::string out;
    // The separator goes before each item but the first, since JSON allows no trailing comma. An
    // empty list gives an empty string.
    for (size_t i = 0; i < items.size(); ++i) out += (i ? ",\n" : "") + items[i];
    return out;
}

// One export text: armature `name` of `bones` (name, parent, z, x, y, picture), a looping
// movement of `frames` frames, an optional event on `eventBone` at frame 2, the atlas named.
std::string exportText(const std::string& name,
                       const std::vector<std::tuple<std::string, std::string, int, float, float, std::string>>& bones,
                       int frames, const std::string& eventBone, const std::string& eventText) {
    std::vector<std::string> boneData, tracks, textures;
    for (const auto& [bone, parent, z, x, y, picture] : bones) {
        boneData.push_back(boneEntry(bone, parent, z, x, y, picture));
        // Keys must stay in frame order: 0, the optional event at 2, then the closing key. With 24
        // frames the event bone gets 0, 2, 24 and the others 0, 24, so a movement with an event
        // has to be longer than 2 frames.
        std::vector<std::string> keys = {key(0)};
        if (bone == eventBone && !eventText.empty()) keys.push_back(key(2, eventText));
        keys.push_back(key(frames));
        tracks.push_back("{ \"name\": \"" + bone + "\", \"dl\": 0.0, \"frame_data\": [ " + join(keys) + " ] }");
        if (!picture.empty()) {
            // The texture entry carries the name without its extension while the display entry
            // keeps it: parts/hair.png becomes parts/hair here.
            std::string stem = picture.substr(0, picture.rfind('.'));
            textures.push_back(
                "{ \"name\": \"" + stem +
                "\", \"width\": 16.0, \"height\": 16.0, \"pX\": 0.5, \"pY\": 0.5, \"plistFile\": \"\" }");
        }
    }
    return "{ \"content_scale\": 1.0, \"armature_data\": [ { \"name\": \"" + name +
           "\", \"version\": 1.6, \"strVersion\": \"1.6.0.0\", \"bone_data\": [\n" + join(boneData) +
           "\n] } ], \"animation_data\": [ { \"name\": \"" + name +
           "\", \"mov_data\": [ { \"name\": \"stand\", \"dr\": " + std::to_string(frames) +
           ", \"lp\": true, \"to\": 0, \"drTW\": 0, \"twE\": 0, \"sc\": 1.0, \"mov_bone_data\": [\n" + join(tracks) +
           "\n] } ] } ], \"texture_data\": [\n" + join(textures) + "\n], \"config_file_path\": [ \"" + name +
           "0.plist\" ], \"config_png_path\": [ \"" + name + "0.png\" ] }";
}

}  // namespace

std::string avatarExport(const std::string& name, const std::string& eventText) {
    std::vector<std::tuple<std::string, std::string, int, float, float, std::string>> bones;
    // The other bones hang directly on root, which sits at (0, 0), so the grid places serve
    // unchanged as offsets from the parent.
    for (const TestBone& b : avatarBones()) {
        bones.emplace_back(b.name, b.name == "root" ? "" : "root", b.z, b.x, b.y,
                           b.name == "root" ? "" : "parts/" + b.name + ".png");
    }
    return exportText(name, bones, 24, "body", eventText);
}

std::string boneXml() {
    // A vector of pairs, not a map, keeps the types in the order written here.
    const std::vector<std::pair<std::string, std::vector<std::string>>> types = {
        {"hair", {"hair", "hair_back"}},
        {"clothes", {"clothes"}},
        {"trousers", {"trousers"}},
        // A one-piece dress covers the bones of clothes and trousers too.
        {"dress", {"dress", "clothes", "trousers"}},
        {"socks", {"socks"}},
        {"shoe", {"shoe", "shoe_lost"}},
        {"body", {"body"}},
        {"underclothes", {"underclothes"}},
        {"interface_righthand", {"z_interface_righthand", "c_interface_righthand", "b_interface_righthand"}},
        {"interface_chest", {"z_interface_chest", "c_interface_chest", "b_interface_chest"}},
    };
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<bones>\n";
    for (const auto& [type, names] : types) {
        xml += "  <type type=\"" + type + "\">";
        for (const std::string& n : names) xml += "<bone name=\"" + n + "\"/>";
        xml += "</type>\n";
    }
    return xml + "</bones>\n";
}

bool writeAtlas(const std::string& folder, const std::string& png, const std::string& plist,
                const std::vector<AtlasFrame>& frames) {
    // Each frame takes its size plus 2, after a first margin of 2, so the squares stay 2 pixels
    // clear of each other and of the edges. Two frames of 16 give 2 + 18 + 18 = 38 by 20, with
    // squares at x = 2 and x = 20. Without frames the picture is 2 x 2.
    int width = 2;
    int height = 2;
    for (const AtlasFrame& f : frames) {
        width += f.size + 2;
        height = std::max(height, f.size + 4);
    }
    engine::Image image(width, height);
    std::string entries;
    int x = 2;
    for (const AtlasFrame& f : frames) {
        for (int yy = 2; yy < 2 + f.size; ++yy)
            for (int xx = x; xx < x + f.size; ++xx) image.data()[yy * width + xx] = f.colour;
        const std::string s = std::to_string(f.size);
        // The first frame of 16 reads {{2,2},{16,16}}. A zero offset and a source size equal to
        // the frame's size say that nothing was trimmed from the picture.
        entries += "<key>" + f.name + "</key><dict><key>frame</key><string>{{" + std::to_string(x) + ",2},{" + s + "," +
                   s +
                   "}}</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
                   "<key>sourceSize</key><string>{" +
                   s + "," + s + "}</string></dict>";
        // x is used for both the pixels and the plist entry, so it may move on only after both are
        // done.
        x += f.size + 2;
    }
    std::filesystem::create_directories(folder);
    // A picture that can't be saved ends the call before the plist naming it is written.
    if (!image.savePNG(folder + "/" + png)) return false;
    return writeText(
        folder + "/" + plist,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>" + entries +
            "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
            "<key>textureFileName</key><string>" +
            png + "</string></dict></dict></plist>\n");
}

std::string skinXml(const std::string& type, const std::string& id, const std::string& bigPng, const std::string& plist,
                    const std::vector<TestPart>& parts) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<skin bigPng=\"" + bigPng + "\" plist=\"" + plist +
                      "\" id=\"" + id + "\" type=\"" + type + "\">\n";
    // Parts and displays come out in vector order. The positions are strings and go in as given,
    // so a test can also write values that are not numbers.
    for (const TestPart& p : parts) {
        xml += "  <part rootbone=\"" + p.rootbone + "\" exportjson=\"" + p.exportjson + "\" postionx=\"" + p.x +
               "\" postiony=\"" + p.y + "\">";
        for (const auto& [bone, png] : p.displays)
            xml += "<display boneName=\"" + bone + "\" pngName=\"" + png + "\"/>";
        xml += "</part>\n";
    }
    return xml + "</skin>\n";
}

bool writeItem(const std::string& folder, const std::string& type, const std::vector<TestPart>& parts,
               uint32_t colour) {
    // Several displays may share one picture. insert().second is true only for a new name, so
    // a.png, b.png, a.png yield two frames in that order.
    std::vector<AtlasFrame> frames;
    std::set<std::string> seen;
    for (const TestPart& p : parts)
        for (const auto& d : p.displays)
            if (seen.insert(d.second).second) frames.push_back({d.second, colour});
    // An item without displays still gets an atlas with one frame, because skin.xml names both
    // atlas files regardless.
    if (frames.empty()) frames.push_back({"unused.png", colour});
    std::filesystem::create_directories(folder);
    return writeAtlas(folder, "item.png", "item.plist", frames) &&
           writeText(folder + "/skin.xml", skinXml(type, "7", "item.png", "item.plist", parts));
}

bool writeItemArmature(const std::string& folder, const std::string& name, uint32_t colour, bool withRootbone) {
    const std::string picture = name + "/blade.png";
    // The blade's parent follows the first bone's name, so withRootbone changes that name and not
    // the shape of the armature.
    std::vector<std::tuple<std::string, std::string, int, float, float, std::string>> bones = {
        {withRootbone ? "rootbone" : "handle", "", 0, 0, 0, ""},
        {"blade", withRootbone ? "rootbone" : "handle", 1, 0, 0, picture},
    };
    return writeText(folder + "/" + name + ".ExportJson", exportText(name, bones, 12, "", "")) &&
           writeAtlas(folder, name + "0.png", name + "0.plist", {{picture, colour}});
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool writeText(const std::string& path, const std::string& text) {
    // An ofstream can't create missing folders, so they are made first. This overload throws when
    // it can't make one, so that failure reaches the caller as an exception and not as false.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
    return bool(out);
}

}  // namespace avatartest
