/*
 * Feeds one input to ItemXmlReader directly and, through a file, to the shared MKItemDataManager,
 * then demands that both agree. For a skin the manager must hold an item exactly when the reader
 * produced one, with the same contents; for bones it must hold the same types, or none after a
 * refusal. The manager lives on between inputs, so the order of forgetting, loading and checking
 * matters. The engine's writable path must be set before either entry point runs.
 */
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "src/avatar/ItemXmlReader.h"
#include "src/avatar/MKItemDataManager.h"
#include "tests/fuzz/targets/AvatarFuzzTargets.h"

namespace {

// Aborts instead of returning an error, so a broken rule stops the process at the input that
// caused it.
void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "avatar xml fuzz: %s\n", what);
    std::abort();
}

std::string textOf(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

// The input as a file under the writable path; answers its path.
std::string writeInput(const std::string& name, const std::string& text) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // The name is appended directly, so the writable path has to end with a slash. For
    // "fuzzitem/skin.xml" the cut at the last slash below leaves the fuzzitem folder, which must
    // exist before the file is written.
    const std::string path = files->getWritablePath() + name;
    files->createDirectory(path.substr(0, path.rfind('/')));
    require(files->writeStringToFile(text, path), "the input is written");
    return path;
}

// Covers the item's own fields, then each part with its bone and picture pairs in stored order, so
// a part that is lost, added or moved normally changes the text.
std::string shapeOf(const ItemSkinData& item) {
    std::string shape = item.type + "|" + item.id + "|" + item.bigPng + "|" + item.plist + "|";
    for (const PartsBoneSkin& p : item.partsBoneSkins) {
        shape += p.rootbone + "," + p.exportjson + "," + p.postionx + "," + p.postiony + ":";
        for (const auto& [bone, png] : p.boneDisplays) shape += bone + "=" + png + ";";
    }
    return shape;
}

}  // namespace

int fuzzSkinXml(const uint8_t* data, size_t size) {
    const std::string text = textOf(data, size);
    std::string error;
    auto item = ItemXmlReader::readSkin(text, error);
    require(item.has_value() || !error.empty(), "a refused skin.xml says why");
    const std::string file = writeInput("fuzzitem/skin.xml", text);
    // The manager is asked by folder, not by file, so the file name is cut off again.
    const std::string folder = file.substr(0, file.rfind('/'));
    auto* manager = MKItemData::MKItemDataManager::GetInstance();
    // Every input uses the same folder. Without this an item kept from an earlier input could be
    // taken for the result of this one.
    manager->forgetItem(folder);
    manager->addItemSkinDataFromFile(folder);
    const ItemSkinData* kept = manager->getItemSkinDataFromFile(folder);
    require((kept != nullptr) == item.has_value(), "the manager keeps an item exactly when the reader takes it");
    // Both pointers are good here: the check above has tied a kept item to a value from the
    // reader.
    if (kept) require(shapeOf(*kept) == shapeOf(*item), "the manager keeps what the reader read");
    // Nothing to put it on: answered 0, no crash.
    require(manager->changeDisplayFromFile(folder, nullptr) == 0, "no armature, nothing applied");
    // Done after the last use of kept, which points to data the manager holds.
    manager->forgetItem(folder);
    return 0;
}

int fuzzBoneXml(const uint8_t* data, size_t size) {
    const std::string text = textOf(data, size);
    std::string error;
    auto types = ItemXmlReader::readBones(text, error);
    require(types.has_value() || !error.empty(), "a refused bone.xml says why");
    const std::string file = writeInput("fuzzbone.xml", text);
    auto* manager = MKItemData::MKItemDataManager::GetInstance();
    manager->loadModelBoneData(file);
    // Nothing is forgotten before the load, so a refused file must also clear the bones an earlier
    // input left in the manager.
    require(types ? manager->getTypeBones() == *types : manager->getTypeBones().empty(),
            "the manager keeps exactly what the reader took");
    return 0;
}

std::vector<std::string> skinXmlSeeds() {
    // The texts include a bone displayed twice, offsets written as "-3.5e2", " +4" and "x", a
    // missing type, a part without most of its attributes, and a document with no root element.
    // Element names vary as well, such as part and p.
    return {
        "<?xml version=\"1.0\"?><skin bigPng=\"item.png\" plist=\"item.plist\" id=\"101\" type=\"hair\">"
        "<part rootbone=\"\" exportjson=\"\" postionx=\"0\" postiony=\"0\"><display boneName=\"hair\" "
        "pngName=\"101/hair.png\"/><display boneName=\"hair\" pngName=\"again.png\"/></part></skin>",
        "<skin bigPng=\"\" plist=\"\" id=\"\" type=\"interface_righthand\"><p rootbone=\"z_interface_righthand\" "
        "exportjson=\"sword.ExportJson\" postionx=\"-3.5e2\" postiony=\" +4\"/><p rootbone=\"c_interface_righthand\" "
        "exportjson=\"\" postionx=\"x\" postiony=\"\"></p></skin>",
        "<skin bigPng=\"a\" plist=\"b\" id=\"c\" type=\"dress\"/>",
        "<skin bigPng=\"a\" plist=\"b\" id=\"c\"/>",
        "<skin bigPng=\"a\" plist=\"b\" id=\"c\" type=\"d\"><p rootbone=\"\"/></skin>",
        "<!-- only a comment -->",
        "<skin bigPng=\"&amp;&lt;\" plist=\"&#x41;\" id=\"1\" type=\"t\"><![CDATA[x]]><p rootbone=\"a\" "
        "exportjson=\"b\" postionx=\"1\" postiony=\"2\"><d boneName=\"\" pngName=\"\"/></p></skin>",
    };
}

std::vector<std::string> boneXmlSeeds() {
    // The second text lists the type hair twice and ends with an empty type name. The next two
    // leave out the type and the bone name, and the last nests an element inside a bone.
    return {
        "<?xml version=\"1.0\"?><bones><type type=\"hair\"><bone name=\"hair\"/><bone name=\"hair_back\"/></type>"
        "<type type=\"interface_righthand\"><bone name=\"z_interface_righthand\"/></type></bones>",
        "<b><t type=\"hair\"><x name=\"a\"/></t><t type=\"hair\"><x name=\"b\"/></t><t type=\"\"/></b>",
        "<b><t><x name=\"a\"/></t></b>",
        "<b><t type=\"x\"><x/></t></b>",
        "<b/>",
        "<b><t type=\"x\"><x name=\"a\"><deeper name=\"ignored\"/></x></t></b>",
    };
}
