// A frame (update and draw into 720x1280) of one armature of 30 turned pictures from a
// 1024x1024 atlas whose bones carry different colours, beside the same frame of the same
// armature without colour keys, in the same rounds. Two cases: every bone a colour of its own
// that stays, and colours that change every frame (fades and tints of the chat scripts).
// Goal: within 1.3x of the frame without colour.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/support/RatioBench.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/FileUtils.h"
#include "engine/render/CairoRenderer.h"
#include "engine/render/Image.h"

namespace {

// Eight cells fit in a row (8 * 128 = 1024), so 30 pictures fill four rows and stay within the
// atlas. A picture is 120 wide in a 128 cell, which leaves 8 empty pixels between neighbours.
constexpr int kBones = 30, kAtlas = 1024, kCell = 128, kFrame = 120;
constexpr int kW = 720, kH = 1280;

std::string frameName(int i) { return "parts/p" + std::to_string(i) + ".png"; }

// The rectangles must match the cells atlasImage() paints: picture 9 sits at x = 1 * 128, y = 1 *
// 128. The 120 and 1024 in the text are literals, so a change to kFrame or kAtlas has to be
// repeated here.
std::string atlasPlist() {
    std::string frames;
    for (int i = 0; i < kBones; ++i) {
        const int x = (i % 8) * kCell, y = (i / 8) * kCell;
        frames += "<key>" + frameName(i) + "</key><dict><key>frame</key><string>{{" + std::to_string(x) + "," +
                  std::to_string(y) +
                  "},{120,120}}</string><key>offset</key><string>{0,0}</string>"
                  "<key>rotated</key><false/><key>sourceColorRect</key><string>{{0,0},{120,120}}</string>"
                  "<key>sourceSize</key><string>{120,120}</string></dict>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>frames</key><dict>" + frames +
           "</dict><key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key>"
           "<string>bench0.png</string><key>size</key><string>{1024,1024}</string></dict></dict></plist>";
}

// Opaque discs with soft edges, a different hue per cell (premultiplied).
engine::Image atlasImage() {
    engine::Image image(kAtlas, kAtlas);
    for (int i = 0; i < kBones; ++i) {
        const int ox = (i % 8) * kCell, oy = (i / 8) * kCell;
        for (int y = 0; y < kFrame; ++y)
            for (int x = 0; x < kFrame; ++x) {
                // 59.5 is the middle of pixels 0 to 119, so a disc of radius 58 stays inside its
                // picture. Pixels beyond it are not written.
                const float dx = x - 59.5f, dy = y - 59.5f, d = dx * dx + dy * dy;
                if (d > 58 * 58) continue;
                const uint32_t v = uint32_t(x * 2 + i * 7) & 0xff, w = uint32_t(y * 2 + i * 3) & 0xff;
                image.data()[(oy + y) * kAtlas + ox + x] = 0xff000000u | (v << 16) | (w << 8) | 0x80u;
            }
    }
    return image;
}

// colours: 0 none, 1 one per bone that stays, 2 changing every frame.
std::string exportText(const std::string& name, int colours) {
    std::string bones, tracks, textures;
    for (int i = 0; i < kBones; ++i) {
        const std::string bone = "b" + std::to_string(i);
        // Six columns and five rows: x runs from 80 to 630 and y from 100 to 1020, so the bone
        // origins lie inside the 720x1280 frame.
        const int x = 80 + (i % 6) * 110, y = 100 + (i / 6) * 230;
        bones += std::string(i ? "," : "") + "{\"name\":\"" + bone + "\",\"parent\":\"\",\"x\":" + std::to_string(x) +
                 ",\"y\":" + std::to_string(y) + ",\"z\":" + std::to_string(i) +
                 ",\"cX\":1.0,\"cY\":1.0,\"kX\":0.3,\"kY\":-0.3,\"display_data\":[{\"name\":\"" + frameName(i) +
                 "\",\"displayType\":0,\"skin_data\":[{\"x\":0,\"y\":0,\"cX\":1,\"cY\":1,\"kX\":0,\"kY\":0}]}]}";
        // With the same shift on both keys the colour holds still; a shift of 60 on the second key
        // makes red and blue move while green stays. Bone 0 goes from (255, 140, 100) to (195,
        // 140, 160). Green never exceeds 239, so no bone gets plain white, and without colours the
        // member is left out entirely.
        auto colour = [&](int shift) {
            if (colours == 0) return std::string();
            const int r = 255 - (i * 5 + shift) % 120, g = 140 + (i * 11) % 110, b = 100 + (i * 13 + shift) % 150;
            return ",\"color\":{\"a\":255,\"r\":" + std::to_string(r) + ",\"g\":" + std::to_string(g) +
                   ",\"b\":" + std::to_string(b) + "}";
        };
        // The keys at 0 and 48 span the 49 frames of the looping movement. kX and kY stay
        // opposite, so the pictures turn without being skewed.
        tracks += std::string(i ? "," : "") + "{\"name\":\"" + bone + "\",\"frame_data\":[" +
                  "{\"fi\":0,\"kX\":0.0,\"kY\":0.0,\"twE\":0" + colour(0) + "}," +
                  "{\"fi\":48,\"kX\":0.4,\"kY\":-0.4,\"twE\":0" + colour(colours == 2 ? 60 : 0) + "}]}";
        textures += std::string(i ? "," : "") + "{\"name\":\"parts/p" + std::to_string(i) +
                    "\",\"width\":120,\"height\":120,\"pX\":0.5,\"pY\":0.5,\"plistFile\":\"\"}";
    }
    // Armature and animation carry the same name, which is also what Scene passes to
    // Armature::create.
    return "{\"armature_data\":[{\"name\":\"" + name + "\",\"version\":1.6,\"bone_data\":[" + bones +
           "]}],\"animation_data\":[{\"name\":\"" + name +
           "\",\"mov_data\":[{\"name\":\"run\",\"dr\":49,\"lp\":true,\"to\":0,\"sc\":1,\"mov_bone_data\":[" + tracks +
           "]}]}],\"texture_data\":[" + textures +
           "],\"config_file_path\":[\"bench0.plist\"],\"config_png_path\":[\"bench0.png\"]}";
}

// Holds one reference to its armature from constructor to destructor, so it must not be copied.
// The armature stays null if creation fails, and step() doesn't check for that; main does before
// the first step.
struct Scene {
    engine::Armature* armature = nullptr;
    engine::Image frame{kW, kH};
    explicit Scene(const std::string& name) {
        armature = engine::Armature::create(name);
        if (armature) {
            armature->retain();
            armature->getAnimation()->play("run");
        }
    }
    ~Scene() {
        if (armature) armature->release();
    }
    void step() {
        // A fixed time step makes the animation advance equally per call, however long a frame
        // takes to draw.
        armature->update(1.0f / 24.0f);
        engine::CairoRenderer r(frame, 1, 1, kH);
        r.clear(engine::Color4B(0, 0, 0, 255));
        armature->visit(r, engine::AffineTransform::IDENTITY);
        benchsupport::keep(frame.data());
    }
};

}  // namespace

int main() {
    char folder[] = "/tmp/moreka-colour-bench-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const std::string dir = std::string(folder) + "/";
    auto* files = engine::FileUtils::getInstance();
    bool ok = files->writeStringToFile(atlasPlist(), dir + "bench0.plist") && atlasImage().savePNG(dir + "bench0.png");
    const char* names[] = {"plain", "coloured", "fading"};
    // c picks the name and is also the colours argument of exportText, so the order of names must
    // follow 0 none, 1 steady, 2 changing.
    for (int c = 0; c < 3 && ok; ++c) {
        const std::string file = dir + names[c] + ".ExportJson";
        ok = files->writeStringToFile(exportText(names[c], c), file) &&
             engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(file);
    }
    // Runs after a failure too. The scenes are created later, so they depend on what registration
    // has already loaded, not on these files.
    std::system(("rm -rf '" + dir + "'").c_str());
    if (!ok) {
        std::fprintf(stderr, "could not register the bench exports\n");
        return 1;
    }
    Scene plain("plain"), coloured("coloured"), fading("fading");
    if (!plain.armature || !coloured.armature || !fading.armature) return 1;
    // The first callable is the one measured and the second the reference. The plain scene serves
    // both comparisons and simply plays on in its loop.
    benchsupport::compare(
        "armature_frame_bone_colours", 1.3, [&] { coloured.step(); }, [&] { plain.step(); });
    benchsupport::compare(
        "armature_frame_changing_colours", 1.3, [&] { fading.step(); }, [&] { plain.step(); });
    // The results of compare are not used, so a missed goal doesn't change this exit status.
    return 0;
}
