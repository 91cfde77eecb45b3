// Cost of playing armatures: 1, 10 and 100 armatures of 60 bones, each bone animated by three
// sine-eased keys of a looping movement, updated frame by frame at 24 frames per second. Two
// kinds of export: the bench's own (colour keys, every tenth bone raising a frame event) and a
// dressed one shaped like the avatars' (a picture on every bone, no colour keys, no events).
// The reference is a plain loop doing the same pose math on flat arrays: per bone a contiguous
// key track and a time cursor, sample, ease, lerp (colour only where the export has it), rest
// pose, composition with the parent's world values. Goal: within 1.5x at every size.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/RatioBench.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/FileUtils.h"
#include "engine/render/Image.h"

namespace {

constexpr int kBones = 60;
constexpr float kDt = 1.0f / 24.0f;

constexpr int kAtlas = 128, kCell = 16;

std::string pictureName(int i) { return "parts/p" + std::to_string(i) + ".png"; }

// One 16x16 picture per bone in a 128x128 atlas.
std::string atlasPlist() {
    std::string frames;
    for (int i = 0; i < kBones; ++i) {
        const int x = (i % 8) * kCell, y = (i / 8) * kCell;
        frames += "<key>" + pictureName(i) + "</key><dict><key>frame</key><string>{{" + std::to_string(x) + "," +
                  std::to_string(y) +
                  "},{16,16}}</string><key>offset</key><string>{0,0}</string>"
                  "<key>rotated</key><false/><key>sourceColorRect</key><string>{{0,0},{16,16}}</string>"
                  "<key>sourceSize</key><string>{16,16}</string></dict>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>frames</key><dict>" + frames +
           "</dict><key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key>"
           "<string>bench0.png</string><key>size</key><string>{128,128}</string></dict></dict></plist>";
}

engine::Image atlasImage() {
    engine::Image image(kAtlas, kAtlas);
    for (int y = 0; y < kAtlas; ++y)
        for (int x = 0; x < kAtlas; ++x)
            image.data()[y * kAtlas + x] = 0xff000000u | uint32_t(x * 2) << 8 | uint32_t(y);
    return image;
}

// A tree of 60 bones (each bone's parent is bone (i − 1) / 2) with one looping movement. The
// bench's own export has colour keys and every tenth bone raises an event; the dressed one has
// a picture on every bone and neither.
std::string benchExport(const std::string& name, bool dressed) {
    std::string bones, tracks, textures;
    for (int i = 0; i < kBones; ++i) {
        const std::string bone = "b" + std::to_string(i);
        const std::string parent = i == 0 ? "" : "b" + std::to_string((i - 1) / 2);
        const std::string display = dressed ? ",\"display_data\":[{\"name\":\"" + pictureName(i) +
                                                  "\",\"displayType\":0,\"skin_data\":[{\"x\":0,\"y\":0,\"cX\":1,"
                                                  "\"cY\":1,\"kX\":0,\"kY\":0}]}]"
                                            : "";
        bones += std::string(i ? "," : "") + "{\"name\":\"" + bone + "\",\"parent\":\"" + parent +
                 "\",\"x\":10.0,\"y\":5.0,\"cX\":1.0,\"cY\":1.0,\"kX\":0.1,\"kY\":-0.1,\"z\":" + std::to_string(i) +
                 display + "}";
        const std::string extras = dressed ? ""
                                           : std::string(i % 10 == 0 ? ",\"evt\":\"step\"" : "") +
                                                 ",\"color\":{\"a\":200,\"r\":255,\"g\":200,\"b\":200}";
        tracks += std::string(i ? "," : "") + "{\"name\":\"" + bone + "\",\"frame_data\":[" +
                  "{\"fi\":0,\"x\":0.0,\"kX\":0.0,\"kY\":0.0,\"twE\":3}," +
                  "{\"fi\":12,\"x\":4.0,\"cX\":1.2,\"kX\":0.5,\"kY\":-0.5,\"twE\":3" + extras + "}," +
                  "{\"fi\":24,\"x\":0.0,\"kX\":0.0,\"kY\":0.0}]}";
        textures += std::string(i ? "," : "") + "{\"name\":\"parts/p" + std::to_string(i) +
                    "\",\"width\":16,\"height\":16,\"pX\":0.5,\"pY\":0.5,\"plistFile\":\"\"}";
    }
    const std::string atlas = dressed
                                  ? ",\"texture_data\":[" + textures +
                                        "],\"config_file_path\":[\"bench0.plist\"],\"config_png_path\":[\"bench0.png\"]"
                                  : "";
    return "{\"armature_data\":[{\"name\":\"" + name + "\",\"version\":1.6,\"bone_data\":[" + bones +
           "]}],\"animation_data\":[{\"name\":\"" + name +
           "\",\"mov_data\":[{\"name\":\"run\",\"dr\":24,\"lp\":true,"
           "\"to\":0,\"sc\":0.4,\"mov_bone_data\":[" +
           tracks + "]}]}]" + atlas + "}";
}

bool registerExports() {
    char folder[] = "/tmp/moreka-armature-bench-XXXXXX";
    if (!mkdtemp(folder)) return false;
    const std::string dir = std::string(folder) + "/";
    auto* files = engine::FileUtils::getInstance();
    bool ok = files->writeStringToFile(atlasPlist(), dir + "bench0.plist") && atlasImage().savePNG(dir + "bench0.png");
    for (const bool dressed : {false, true}) {
        const std::string name = dressed ? "dressed" : "bench";
        const std::string path = dir + name + ".ExportJson";
        ok = ok && files->writeStringToFile(benchExport(name, dressed), path) &&
             engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(path);
    }
    std::system(("rm -rf '" + dir + "'").c_str());
    return ok;
}

std::vector<engine::Armature*> makeArmatures(const std::string& name, int count) {
    std::vector<engine::Armature*> made;
    for (int i = 0; i < count; ++i) {
        engine::Armature* a = engine::Armature::create(name);
        if (!a) break;
        a->retain();
        a->getAnimation()->setFrameEventCallFunc([](engine::Bone*, const std::string&, int, int) {});
        a->getAnimation()->play("run");
        made.push_back(a);
    }
    return made;
}

// ---- the reference: the same pose math on flat arrays ----------------------------------------

struct Pose {
    float x, y, cX, cY, kX, kY;
};
struct Key {
    float position;
    Pose delta;
    uint8_t a, r, g, b;
    bool event;
};
struct Colour {
    uint8_t a, r, g, b;
};

struct FlatRig {
    int bones = 0;
    std::vector<int> parent;     // −1 for the root
    std::vector<Pose> rest;      // per bone
    std::vector<Key> keys;       // three per bone, contiguous
    std::vector<int> cursor;     // per bone: the key at or before the playhead
    std::vector<Pose> world;     // per bone
    std::vector<float> matrix;   // per bone: a b c d of its world values
    std::vector<Colour> colour;  // per bone
    std::vector<int> events;     // bones whose key raised an event this frame
    double progress = 0;
    bool colours = true;  // the export has colour keys and events
};

FlatRig makeFlatRig(int armatures, bool colours) {
    FlatRig rig;
    rig.colours = colours;
    rig.bones = armatures * kBones;
    for (int a = 0; a < armatures; ++a)
        for (int i = 0; i < kBones; ++i) {
            rig.parent.push_back(i == 0 ? -1 : a * kBones + (i - 1) / 2);
            rig.rest.push_back({10, 5, 1, 1, 0.1f, -0.1f});
            rig.keys.push_back({0, {0, 0, 1, 1, 0, 0}, 255, 255, 255, 255, false});
            rig.keys.push_back({12, {4, 0, 1.2f, 1, 0.5f, -0.5f}, 200, 255, 200, 200, colours && i % 10 == 0});
            rig.keys.push_back({24, {0, 0, 1, 1, 0, 0}, 255, 255, 255, 255, false});
        }
    rig.cursor.assign(size_t(rig.bones), 0);
    rig.world.resize(size_t(rig.bones));
    rig.matrix.resize(size_t(rig.bones) * 4);
    rig.colour.resize(size_t(rig.bones));
    return rig;
}

uint8_t lerpChannel(uint8_t a, uint8_t b, float t) {
    return uint8_t(std::lround(std::fmin(255.f, std::fmax(0.f, a + t * (float(b) - float(a))))));
}

void flatUpdate(FlatRig& rig, float dt) {
    const double passTicks = 24;
    const double before = rig.progress;
    rig.progress += double(dt) * 60.0 * 0.4 / passTicks;
    const bool wrapped = rig.progress >= 1;
    rig.progress -= std::floor(rig.progress);
    const float position = float(rig.progress * 23);
    rig.events.clear();
    for (int i = 0; i < rig.bones; ++i) {
        const Key* k = &rig.keys[size_t(i) * 3];
        int c = wrapped ? 0 : rig.cursor[size_t(i)];
        while (c + 1 < 3 && k[c + 1].position <= position) {
            ++c;
            if (rig.colours && k[c].event && float(before * 23) < k[c].position) rig.events.push_back(i);
        }
        rig.cursor[size_t(i)] = c;
        const Key& A = k[c];
        Pose d = A.delta;
        Colour col{A.a, A.r, A.g, A.b};
        if (c + 1 < 3) {
            const Key& B = k[c + 1];
            float t = (position - A.position) / (B.position - A.position);
            t = -0.5f * (std::cos(3.14159265f * t) - 1);
            d.x += t * (B.delta.x - A.delta.x);
            d.y += t * (B.delta.y - A.delta.y);
            d.cX += t * (B.delta.cX - A.delta.cX);
            d.cY += t * (B.delta.cY - A.delta.cY);
            d.kX += t * (B.delta.kX - A.delta.kX);
            d.kY += t * (B.delta.kY - A.delta.kY);
            if (rig.colours)
                col = {lerpChannel(A.a, B.a, t), lerpChannel(A.r, B.r, t), lerpChannel(A.g, B.g, t),
                       lerpChannel(A.b, B.b, t)};
        }
        if (rig.colours) rig.colour[size_t(i)] = col;
        const Pose& r = rig.rest[size_t(i)];
        Pose local{r.x + d.x, r.y + d.y, r.cX + d.cX - 1, r.cY + d.cY - 1, r.kX + d.kX, r.kY + d.kY};
        Pose& w = rig.world[size_t(i)];
        const int p = rig.parent[size_t(i)];
        if (p < 0) {
            w = local;
        } else {
            const float* m = &rig.matrix[size_t(p) * 4];
            const Pose& pw = rig.world[size_t(p)];
            w.x = m[0] * local.x + m[2] * local.y + pw.x;
            w.y = m[1] * local.x + m[3] * local.y + pw.y;
            w.cX = local.cX * pw.cX;
            w.cY = local.cY * pw.cY;
            w.kX = local.kX + pw.kX;
            w.kY = local.kY + pw.kY;
        }
        float* m = &rig.matrix[size_t(i) * 4];
        m[0] = w.cX * std::cos(w.kY);
        m[1] = w.cX * std::sin(w.kY);
        m[2] = w.cY * std::sin(w.kX);
        m[3] = w.cY * std::cos(w.kX);
    }
}

}  // namespace

int main() {
    if (!registerExports()) {
        std::fprintf(stderr, "could not register the bench exports\n");
        return 1;
    }
    for (const bool dressed : {false, true}) {
        for (int armatures : {1, 10, 100}) {
            std::vector<engine::Armature*> list = makeArmatures(dressed ? "dressed" : "bench", armatures);
            if (list.size() != size_t(armatures)) {
                std::fprintf(stderr, "could not build the armatures\n");
                return 1;
            }
            FlatRig rig = makeFlatRig(armatures, !dressed);
            const int bones = armatures * kBones;
            const std::string name = std::string(dressed ? "armature_update_dressed_" : "armature_update_") +
                                     std::to_string(bones) + "_bones";
            // Many short rounds: on a shared machine a neighbour's burst spoils a few of them,
            // which the median leaves out, instead of a few long ones.
            benchsupport::RatioOptions options;
            options.rounds = 41;
            options.sampleSeconds = 0.005;
            const benchsupport::RatioResult r = benchsupport::compare(
                name, 1.5,
                [&] {
                    for (engine::Armature* a : list) a->update(kDt);
                    benchsupport::keep(&list.back()->getBones().back()->getWorldInfo());
                },
                [&] {
                    flatUpdate(rig, kDt);
                    benchsupport::keep(rig.world.data());
                },
                options);
            char text[160];
            std::snprintf(text, sizeof text, "%.4f us per bone per frame (reference %.4f)",
                          r.projectSeconds * 1e6 / bones, r.referenceSeconds * 1e6 / bones);
            benchsupport::note(name, text);
            for (engine::Armature* a : list) a->release();
        }
    }
    return 0;
}
