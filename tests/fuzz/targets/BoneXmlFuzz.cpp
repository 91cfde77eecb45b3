// The avatar's bone.xml (ItemXmlReader::readBones), the dress types and the bones each hides, as
// the item skin data manager loads it: a refusal says why and leaves the manager no types; what
// the reader took is exactly what the manager keeps.
#include <string>
#include <vector>

#include "src/avatar/ItemXmlReader.h"
#include "src/avatar/MKItemDataManager.h"
#include "tests/fuzz/support/AvatarSamples.h"
#include "tests/fuzz/support/FuzzEnvironment.h"
#include "tests/fuzz/support/FuzzTarget.h"

namespace {

fuzz::Outcome run(const uint8_t* data, size_t size) {
    const std::string folder = fuzz::useScratchWritablePath() + "fuzzbones";
    fuzz::require(fuzzsamples::writeInto(folder, "bone.xml", data, size), "the input is written");
    const auto types = ItemXmlReader::readBones(std::string(reinterpret_cast<const char*>(data), size));
    fuzz::require(types.ok() || !types.error().empty(), "a refused bone.xml says why");
    auto* manager = MKItemData::MKItemDataManager::GetInstance();
    manager->loadModelBoneData(folder + "/bone.xml");
    fuzz::require(types ? manager->getTypeBones() == *types : manager->getTypeBones().empty(),
                  "the manager keeps exactly what the reader took");
    return types ? fuzz::Outcome::Accepted : fuzz::Outcome::Refused;
}

std::vector<fuzz::Sample> seeds() { return fuzzsamples::boneXmls(); }
std::vector<fuzz::Sample> regressions() { return fuzzsamples::hostileXml(); }

}  // namespace

MOREKA_FUZZ_TARGET(bone_xml, run, seeds, regressions);
