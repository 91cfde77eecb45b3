// Cost of playing armatures: 1, 10 and 100 armatures of 60 bones, each bone animated by three
// sine-eased keys (with colour) of a looping movement, every tenth bone raising a frame event,
// updated frame by frame at 24 frames per second. The reference is a plain loop doing the same
// pose math on flat arrays: per bone a contiguous key track and a time cursor, sample, ease,
// lerp, rest pose, composition with the parent's world values. Goal: within 2x at every size.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/RatioBench.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"

namespace {

constexpr int kBones = 60;
constexpr float kDt = 1.0f / 24.0f;

// A tree of 60 bones (each bone's parent is bone (i − 1) / 2) with one looping movement.
std::string benchExport() {
    std::string bones, tracks;
    for (int i = 0; i < kBones; ++i) {
        const std::string name = "b" + std::to_string(i);
        const std::string parent = i == 0 ? "" : "b" + std::to_string((i - 1) / 2);
        bones += std::string(i ? "," : "") + "{\"name\":\"" + name + "\",\"parent\":\"" + parent +
                 "\",\"x\":10.0,\"y\":5.0,\"cX\":1.0,\"cY\":1.0,\"kX\":0.1,\"kY\":-0.1,\"z\":" + std::to_string(i) +
                 "}";
        tracks += std::string(i ? "," : "") + "{\"name\":\"" + name + "\",\"frame_data\":[" +
                  "{\"fi\":0,\"x\":0.0,\"kX\":0.0,\"kY\":0.0,\"twE\":3}," +
                  "{\"fi\":12,\"x\":4.0,\"cX\":1.2,\"kX\":0.5,\"kY\":-0.5,\"twE\":3" +
                  (i % 10 == 0 ? ",\"evt\":\"step\"" : "") + ",\"color\":{\"a\":200,\"r\":255,\"g\":200,\"b\":200}}," +
                  "{\"fi\":24,\"x\":0.0,\"kX\":0.0,\"kY\":0.0}]}";
    }
    return "{\"armature_data\":[{\"name\":\"bench\",\"version\":1.6,\"bone_data\":[" + bones +
           "]}],\"animation_data\":[{\"name\":\"bench\",\"mov_data\":[{\"name\":\"run\",\"dr\":24,\"lp\":true,"
           "\"to\":0,\"sc\":0.4,\"mov_bone_data\":[" +
           tracks + "]}]}]}";
}

bool registerExport() {
    char folder[] = "/tmp/moreka-armature-bench-XXXXXX";
    if (!mkdtemp(folder)) return false;
    const std::string path = std::string(folder) + "/bench.ExportJson";
    std::ofstream(path) << benchExport();
    const bool ok = engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(path);
    std::remove(path.c_str());
    std::remove(folder);
    return ok;
}

std::vector<engine::Armature*> makeArmatures(int count) {
    std::vector<engine::Armature*> made;
    for (int i = 0; i < count; ++i) {
        engine::Armature* a = engine::Armature::create("bench");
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
};

FlatRig makeFlatRig(int armatures) {
    FlatRig rig;
    rig.bones = armatures * kBones;
    for (int a = 0; a < armatures; ++a)
        for (int i = 0; i < kBones; ++i) {
            rig.parent.push_back(i == 0 ? -1 : a * kBones + (i - 1) / 2);
            rig.rest.push_back({10, 5, 1, 1, 0.1f, -0.1f});
            rig.keys.push_back({0, {0, 0, 1, 1, 0, 0}, 255, 255, 255, 255, false});
            rig.keys.push_back({12, {4, 0, 1.2f, 1, 0.5f, -0.5f}, 200, 255, 200, 200, i % 10 == 0});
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
            if (k[c].event && float(before * 23) < k[c].position) rig.events.push_back(i);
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
            col = {lerpChannel(A.a, B.a, t), lerpChannel(A.r, B.r, t), lerpChannel(A.g, B.g, t),
                   lerpChannel(A.b, B.b, t)};
        }
        rig.colour[size_t(i)] = col;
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
    if (!registerExport()) {
        std::fprintf(stderr, "could not register the bench export\n");
        return 1;
    }
    bool allMet = true;
    for (int armatures : {1, 10, 100}) {
        std::vector<engine::Armature*> list = makeArmatures(armatures);
        if (list.size() != size_t(armatures)) {
            std::fprintf(stderr, "could not build the armatures\n");
            return 1;
        }
        FlatRig rig = makeFlatRig(armatures);
        const int bones = armatures * kBones;
        const std::string name = "armature_update_" + std::to_string(bones) + "_bones";
        const benchsupport::RatioResult r = benchsupport::compare(
            name, 2.0,
            [&] {
                for (engine::Armature* a : list) a->update(kDt);
                benchsupport::keep(&list.back()->getBones().back()->getWorldInfo());
            },
            [&] {
                flatUpdate(rig, kDt);
                benchsupport::keep(rig.world.data());
            });
        char text[160];
        std::snprintf(text, sizeof text, "%.4f us per bone per frame (reference %.4f)", r.projectSeconds * 1e6 / bones,
                      r.referenceSeconds * 1e6 / bones);
        benchsupport::note(name, text);
        allMet = allMet && r.met;
        for (engine::Armature* a : list) a->release();
    }
    return 0;
}
