/*
 * Turns the text of an item's skin description or of the bone table into plain structures, or
 * refuses it with an error message. Both readers parse into a local document, walk its nested
 * elements in document order and copy the attributes into strings, so the results do not depend on
 * the document afterwards. The first failure ends the reading, and whatever was gathered up to
 * then is dropped. File names get a further check against leaving the item's folder.
 */
#include "src/avatar/ItemXmlReader.h"

#include <tinyxml2.h>

namespace {

// Reads the listed attributes of `element` into `out` (same order); false, with `error`
// naming the missing one and where it is, when one is absent.
bool readAttributes(const tinyxml2::XMLElement* element, std::initializer_list<const char*> names,
                    std::initializer_list<std::string*> out, const std::string& where, std::string& error) {
    // `out` advances in step with `names` and is not checked for its own end, so both lists must
    // have the same length. Targets before a missing attribute are already written when this
    // fails; callers discard them.
    auto target = out.begin();
    for (const char* name : names) {
        const char* value = element->Attribute(name);
        // Null means the attribute is absent. One that is present but empty passes and gives an
        // empty string.
        if (!value) {
            error =
                where + " (line " + std::to_string(element->GetLineNum()) + ") lacks the attribute \"" + name + "\"";
            return false;
        }
        **target = value;
        ++target;
    }
    return true;
}

// The returned element belongs to `doc`, so the caller owns the document and must keep it alive
// while walking the tree. Null comes with `error` set.
const tinyxml2::XMLElement* parseRoot(tinyxml2::XMLDocument& doc, const std::string& text, std::string& error) {
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
        error = std::string("not well-formed XML: ") + (doc.ErrorStr() ? doc.ErrorStr() : "");
        return nullptr;
    }
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (!root) error = "no root element";
    return root;
}

// Whether a file name of the item stays inside the item's folder: not absolute and with no ".."
// part, so a package can never name another package's files or any file of the system.
bool staysInFolder(const std::string& name) {
    if (!name.empty() && name[0] == '/') return false;
    size_t start = 0;
    // Checks one part between slashes per pass: "a/../b" fails on its second part, while
    // "a..b.png" is a single part and passes. The <= lets an empty name or a trailing slash yield
    // one last empty part, after which start passes the size and the loop ends.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

bool checkFileName(const std::string& name, const char* attribute, std::string& error) {
    if (staysInFolder(name)) return true;
    error = std::string("\"") + attribute + "\" names a file outside the item's folder: \"" + name + "\"";
    return false;
}

}  // namespace

std::optional<ItemSkinData> ItemXmlReader::readSkin(const std::string& text, std::string& error) {
    tinyxml2::XMLDocument doc;
    const tinyxml2::XMLElement* root = parseRoot(doc, text, error);
    if (!root) return std::nullopt;
    ItemSkinData item;
    // The || chain stops at the first failure, so names are checked after they have been read and
    // `error` describes the first problem.
    if (!readAttributes(root, {"bigPng", "plist", "id", "type"}, {&item.bigPng, &item.plist, &item.id, &item.type},
                        "the root", error) ||
        !checkFileName(item.bigPng, "bigPng", error) || !checkFileName(item.plist, "plist", error)) {
        return std::nullopt;
    }
    for (const tinyxml2::XMLElement* p = root->FirstChildElement(); p; p = p->NextSiblingElement()) {
        PartsBoneSkin part;
        if (!readAttributes(p, {"rootbone", "exportjson", "postionx", "postiony"},
                            {&part.rootbone, &part.exportjson, &part.postionx, &part.postiony}, "a part", error) ||
            !checkFileName(part.exportjson, "exportjson", error)) {
            return std::nullopt;
        }
        for (const tinyxml2::XMLElement* d = p->FirstChildElement(); d; d = d->NextSiblingElement()) {
            std::string bone, frame;
            // pngName gets no folder check: it names a frame of the atlas, not a file to open.
            if (!readAttributes(d, {"boneName", "pngName"}, {&bone, &frame}, "a display", error)) return std::nullopt;
            part.boneDisplays.emplace(bone, frame);
        }
        item.partsBoneSkins.push_back(std::move(part));
    }
    return item;
}

std::optional<ItemXmlReader::TypeBones> ItemXmlReader::readBones(const std::string& text, std::string& error) {
    tinyxml2::XMLDocument doc;
    const tinyxml2::XMLElement* root = parseRoot(doc, text, error);
    if (!root) return std::nullopt;
    // A root without children gives an empty table, which is a valid result and differs from
    // nullopt.
    TypeBones types;
    for (const tinyxml2::XMLElement* t = root->FirstChildElement(); t; t = t->NextSiblingElement()) {
        std::string type;
        if (!readAttributes(t, {"type"}, {&type}, "a type", error)) return std::nullopt;
        std::vector<std::string> names;
        for (const tinyxml2::XMLElement* b = t->FirstChildElement(); b; b = b->NextSiblingElement()) {
            std::string name;
            if (!readAttributes(b, {"name"}, {&name}, "a bone", error)) return std::nullopt;
            names.push_back(std::move(name));
        }
        types.emplace(type, std::move(names));
    }
    return types;
}
