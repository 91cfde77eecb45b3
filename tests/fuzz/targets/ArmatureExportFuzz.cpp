// The armature export reader: a file is read into records or refused with the member at fault.
// What it takes is then registered and played: a few frames of each of the first movements of
// the first armatures, at the normal speed and at a huge speed scale, and nothing stays alive.
#include <string>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/armature/ExportParser.h"
#include "engine/base/Ref.h"
#include "tests/fuzz/support/FuzzEnvironment.h"
#include "tests/fuzz/support/FuzzTarget.h"
#include "tests/fuzz/support/JsonSamples.h"

namespace {

// Needs an export that the reader has already accepted, with one animation entry for each
// armature. The raw bytes go to a file because the manager registers by path and reads the input
// for itself.
void play(const engine::ExportData& parsed, const uint8_t* data, size_t size) {
    const std::string path = fuzz::useScratchWritablePath() + "fuzz.ExportJson";
    fuzz::require(fuzz::writeBytes(path, data, size), "the export is written");
    engine::ArmatureDataManager* manager = engine::ArmatureDataManager::getInstance();
    fuzz::require(manager->addArmatureFileInfo(path), "what the reader took registers");
    engine::AutoreleasePool::getInstance()->clear();
    // Counted after registration and with an empty pool, so objects the manager keeps for the
    // registered file are in both counts and only the armatures made below can change the result.
    const long live = engine::Ref::liveCount();
    // At most 2 armatures with 3 movements each are played, which bounds the time one input can
    // take however many it declares.
    for (size_t a = 0; a < parsed.armatures.size() && a < 2; ++a) {
        engine::Armature* armature = engine::Armature::create(parsed.armatures[a].name);
        fuzz::require(armature != nullptr, "a registered armature is made");
        // Indexing animations with the armature's index is in range because run has checked that
        // both lists have the same size.
        const size_t movements = parsed.animations[a].movements.size();
        for (size_t m = 0; m < movements && m < 3; ++m) {
            // The speed has to be set back for each movement, since the previous round left it at
            // the huge value.
            armature->getAnimation()->setSpeedScale(1);
            armature->getAnimation()->playWithIndex(int(m));
            // Two steps of a 24th of a second, then jumps of 0.5 and 1 second, so playback is
            // tried both in small steps and across many frames at once.
            for (float dt : {1 / 24.f, 1 / 24.f, 0.5f, 1.0f}) armature->update(dt);
            // The largest float is about 3.4e38, so multiplying this scale by as little as 2
            // already gives infinity.
            armature->getAnimation()->setSpeedScale(3e38f);
            armature->update(1.0f);
        }
    }
    // The armatures are never retained here, so emptying the pool has to let go of them before the
    // count is compared.
    engine::AutoreleasePool::getInstance()->clear();
    fuzz::require(engine::Ref::liveCount() == live, "the armatures are released");
    // The next input uses the same path, so this registration must not be left behind.
    manager->removeArmatureFileInfo(path);
}

fuzz::Outcome run(const uint8_t* data, size_t size) {
    const auto parsed = engine::ExportParser::parse(std::string(reinterpret_cast<const char*>(data), size));
    // Checked in both directions: a refusal without a text fails, and so does a success that
    // carries one.
    fuzz::require(parsed.ok() == parsed.error().empty(), "an error text exactly when refused");
    if (!parsed) return fuzz::Outcome::Refused;
    fuzz::require(parsed->animations.size() == parsed->armatures.size(), "an animation entry per armature");
    play(*parsed, data, size);
    return fuzz::Outcome::Accepted;
}

// A raw string ends at the first parenthesis followed by a quote, so the quote just before each
// such ending belongs to the JSON text. An empty parent is used for the root bone.
std::string bone(const std::string& name, const std::string& parent, int z) {
    return R"({"name":")" + name + R"(","parent":")" + parent +
           R"(","x":10.5,"y":-3,"cX":1,"cY":1.2,"kX":0.1,"kY":-0.1,"z":)" + std::to_string(z) +
           R"(,"display_data":[{"name":")" + name + R"(.png","displayType":0,)" +
           R"("skin_data":[{"x":1,"y":2,"cX":1,"cY":1,"kX":0,"kY":0}]}]})";
}

// The version is put in without quotes and so becomes a JSON number. The frames text is the inside
// of an array: objects separated by commas, or nothing for an empty frame list.
std::string exportOf(const std::string& version, const std::string& frames, bool withTextures) {
    std::string text = R"({"content_scale":1,"armature_data":[{"name":"a","version":)" + version + R"(,"bone_data":[)" +
                       bone("body", "", 0) + "," + bone("arm", "body", 1) +
                       R"(]}],"animation_data":[{"name":"a","mov_data":[{"name":"run","dr":20,"lp":true,"to":2,)" +
                       R"("drTW":5,"twE":0,"sc":0.5,"mov_bone_data":[{"name":"arm","dl":0,"sc":1,"frame_data":[)" +
                       frames + "]}]}]}]";
    if (withTextures)
        text += R"(,"texture_data":[{"name":"arm","pX":0.5,"pY":0.1,"width":20,"height":8}],)"
                R"("config_file_path":["a0.plist"],"config_png_path":"a0.png")";
    return text + "}";
}

std::vector<fuzz::Sample> seeds() {
    const std::string current =
        R"({"fi":0,"dI":0,"x":0,"z":1,"twE":3,"twEP":[0.1,0.9],"tweenFrame":true,"bd_src":1,"bd_dst":771},)"
        R"({"fi":10,"x":4,"kX":3.5,"evt":"hit","color":{"a":200,"r":255,"g":128,"b":0}},{"fi":20,"dI":-1})";
    // Unlike the frames above, which carry fi values of 0, 10 and 20, these carry only dr values,
    // and their color is an array holding one object.
    const std::string legacy =
        R"({"dr":2,"x":10,"z":3,"color":[{"a":255,"r":1,"g":2,"b":3}]},{"dr":4,"x":14,"z":5,"evt":"e"})";
    std::vector<fuzz::Sample> out = {
        {"export-1.6", exportOf("1.6", current, true)},
        {"export-0.5", exportOf("0.5", current, false)},
        {"export-legacy-0.2", exportOf("0.2", legacy, true)},
        {"export-no-frames", exportOf("1.0", "", false)},
    };
    return out;
}

// Each of these must be refused by the parser, so play is not reached with them.
std::vector<fuzz::Sample> regressions() { return fuzzsamples::hostileJson(); }

}  // namespace

MOREKA_FUZZ_TARGET(armature_export, run, seeds, regressions);
