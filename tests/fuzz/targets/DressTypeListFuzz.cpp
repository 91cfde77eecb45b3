// The type-list reply (DressTypeData), each type's icons announced to the picture records. A
// refusal leaves the catalogue as it was; a taken reply only adds or replaces types.
#include <string>

#include "src/data/DressTypeData.h"
#include "tests/fuzz/support/DataSamples.h"
#include "tests/fuzz/support/FuzzEnvironment.h"
#include "tests/fuzz/support/FuzzTarget.h"
#include "tests/fuzz/support/JsonSamples.h"

namespace {

// Flattens the catalogue into one string so two states compare with a single ==. Only the fid, the
// name and the four icon texts count; a change in another field would go unnoticed. Each call also
// checks that map key and stored fid agree.
std::string shapeOf(const DressTypeData& types) {
    std::string shape;
    for (const auto& [fid, t] : types.getDressTypeMap()) {
        fuzz::require(t.fid == fid, "a type is kept under its fid");
        shape += std::to_string(fid) + ":" + t.fname + "," + t.icon + "," + t.lightIcon + "," + t.fidIcon + "," +
                 t.fidLightIcon + ";";
    }
    return shape;
}

fuzz::Outcome run(const uint8_t* data, size_t size) {
    fuzz::useScratchWritablePath();
    DressTypeData types;
    fuzz::require(types.loadDressTypeDataHttpStr(fuzzsamples::baseTypeList()), "the base list reads");
    // Must be a copy, since the next load changes the catalogue this is compared with.
    const auto before = types.getDressTypeMap();
    const std::string shapeBefore = shapeOf(types);
    const bool taken = types.loadDressTypeDataHttpStr(std::string(reinterpret_cast<const char*>(data), size));
    // Comes before the branch so that a refused input finishes its frame too.
    fuzz::finishFrame();
    if (!taken) {
        fuzz::require(shapeOf(types) == shapeBefore, "a refused reply leaves the catalogue");
        return fuzz::Outcome::Refused;
    }
    const auto after = types.getDressTypeMap();
    // Only the keys are compared, as a reply may replace what a type holds.
    for (const auto& entry : before) fuzz::require(after.count(entry.first) == 1, "a taken reply drops no type");
    // Covers the base types as well as the new ones: fid 3 must carry "fidIcon3" and
    // "fidLightIcon3".
    for (const auto& [fid, t] : after)
        fuzz::require(
            t.fidIcon == "fidIcon" + std::to_string(fid) && t.fidLightIcon == "fidLightIcon" + std::to_string(fid),
            "icon records are named by the fid");
    return fuzz::Outcome::Accepted;
}

std::vector<fuzz::Sample> seeds() { return fuzzsamples::typeLists(); }
std::vector<fuzz::Sample> regressions() { return fuzzsamples::hostileJson(); }

}  // namespace

MOREKA_FUZZ_TARGET(dress_type_list, run, seeds, regressions);
