// An item's skin.xml (ItemXmlReader::readSkin), and the item skin data manager that reads it
// from the item's folder: a refusal says why and the manager keeps no item; what the reader
// took is exactly what the manager keeps.
#include <string>
#include <vector>

#include "src/avatar/ItemXmlReader.h"
#include "src/avatar/MKItemDataManager.h"
#include "tests/fuzz/support/AvatarSamples.h"
#include "tests/fuzz/support/FuzzEnvironment.h"
#include "tests/fuzz/support/FuzzTarget.h"

namespace {

std::string shapeOf(const ItemSkinData& item) {
    std::string shape = item.type + "|" + item.id + "|" + item.bigPng + "|" + item.plist + "|";
    for (const PartsBoneSkin& p : item.partsBoneSkins) {
        shape += p.rootbone + "," + p.exportjson + "," + p.postionx + "," + p.postiony + ":";
        for (const auto& [bone, png] : p.boneDisplays) shape += bone + "=" + png + ";";
    }
    return shape;
}

fuzz::Outcome run(const uint8_t* data, size_t size) {
    const std::string folder = fuzz::useScratchWritablePath() + "fuzzitem";
    fuzz::require(fuzzsamples::writeInto(folder, "skin.xml", data, size), "the input is written");
    const auto item = ItemXmlReader::readSkin(std::string(reinterpret_cast<const char*>(data), size));
    fuzz::require(item.ok() || !item.error().empty(), "a refused skin.xml says why");
    auto* manager = MKItemData::MKItemDataManager::GetInstance();
    manager->forgetItem(folder);
    manager->addItemSkinDataFromFile(folder);
    const ItemSkinData* kept = manager->getItemSkinDataFromFile(folder);
    fuzz::require((kept != nullptr) == item.ok(), "the manager keeps an item exactly when the reader takes it");
    if (kept) fuzz::require(shapeOf(*kept) == shapeOf(*item), "the manager keeps what the reader read");
    // Nothing to put it on: answered 0, no crash.
    fuzz::require(manager->changeDisplayFromFile(folder, nullptr) == 0, "no armature, nothing applied");
    manager->forgetItem(folder);
    return item ? fuzz::Outcome::Accepted : fuzz::Outcome::Refused;
}

std::vector<fuzz::Sample> seeds() { return fuzzsamples::skinXmls(); }
std::vector<fuzz::Sample> regressions() { return fuzzsamples::hostileSkinXml(); }

}  // namespace

MOREKA_FUZZ_TARGET(skin_xml, run, seeds, regressions);
