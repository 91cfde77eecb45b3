#include "src/avatar/ItemXmlReader.h"

#include <tinyxml2.h>

namespace {

// Reads the listed attributes of `element` into `out` (same order); the empty text, or what
// is missing and where when one is absent.
std::string readAttributes(const tinyxml2::XMLElement* element, std::initializer_list<const char*> names,
                           std::initializer_list<std::string*> out, const std::string& where) {
    auto target = out.begin();
    for (const char* name : names) {
        const char* value = element->Attribute(name);
        if (!value)
            return where + " (line " + std::to_string(element->GetLineNum()) + ") lacks the attribute \"" + name + "\"";
        **target = value;
        ++target;
    }
    return "";
}

// The root element of `text`, or null with `error`.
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

// The empty text, or why `name` (the value of `attribute`) is refused.
std::string checkFileName(const std::string& name, const char* attribute) {
    if (staysInFolder(name)) return "";
    return std::string("\"") + attribute + "\" names a file outside the item's folder: \"" + name + "\"";
}

// A part of skin.xml with its displays; the empty text or why it is refused.
std::string readPart(const tinyxml2::XMLElement* p, PartsBoneSkin& part) {
    std::string error = readAttributes(p, {"rootbone", "exportjson", "postionx", "postiony"},
                                       {&part.rootbone, &part.exportjson, &part.postionx, &part.postiony}, "a part");
    if (error.empty()) error = checkFileName(part.exportjson, "exportjson");
    for (const tinyxml2::XMLElement* d = p->FirstChildElement(); d && error.empty(); d = d->NextSiblingElement()) {
        std::string bone, frame;
        error = readAttributes(d, {"boneName", "pngName"}, {&bone, &frame}, "a display");
        if (error.empty()) part.boneDisplays.emplace(bone, frame);
    }
    return error;
}

}  // namespace

engine::Result<ItemSkinData> ItemXmlReader::readSkin(const std::string& text) {
    using Failed = engine::Result<ItemSkinData>;
    tinyxml2::XMLDocument doc;
    std::string error;
    const tinyxml2::XMLElement* root = parseRoot(doc, text, error);
    if (!root) return Failed::failure(error);
    ItemSkinData item;
    error = readAttributes(root, {"bigPng", "plist", "id", "type"}, {&item.bigPng, &item.plist, &item.id, &item.type},
                           "the root");
    if (error.empty()) error = checkFileName(item.bigPng, "bigPng");
    if (error.empty()) error = checkFileName(item.plist, "plist");
    if (!error.empty()) return Failed::failure(error);
    for (const tinyxml2::XMLElement* p = root->FirstChildElement(); p; p = p->NextSiblingElement()) {
        PartsBoneSkin part;
        error = readPart(p, part);
        if (!error.empty()) return Failed::failure(error);
        item.partsBoneSkins.push_back(std::move(part));
    }
    return item;
}

engine::Result<ItemXmlReader::TypeBones> ItemXmlReader::readBones(const std::string& text) {
    using Failed = engine::Result<TypeBones>;
    tinyxml2::XMLDocument doc;
    std::string error;
    const tinyxml2::XMLElement* root = parseRoot(doc, text, error);
    if (!root) return Failed::failure(error);
    TypeBones types;
    for (const tinyxml2::XMLElement* t = root->FirstChildElement(); t; t = t->NextSiblingElement()) {
        std::string type;
        error = readAttributes(t, {"type"}, {&type}, "a type");
        std::vector<std::string> names;
        for (const tinyxml2::XMLElement* b = t->FirstChildElement(); b && error.empty(); b = b->NextSiblingElement()) {
            std::string name;
            error = readAttributes(b, {"name"}, {&name}, "a bone");
            if (error.empty()) names.push_back(std::move(name));
        }
        if (!error.empty()) return Failed::failure(error);
        types.emplace(type, std::move(names));
    }
    return types;
}
