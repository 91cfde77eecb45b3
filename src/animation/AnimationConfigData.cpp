/*
 * Turns XML text into a map of action items and a list of ids in playing order, and writes such a
 * pair back out as XML. Loading gathers everything in a local record and moves it into the members
 * only once the whole text has been read without an error, so a refused text leaves both members
 * empty. The error string carries failure from the innermost attribute lookup up to the one log
 * line. Saving first puts a bare document on disk, then reopens and extends it.
 */
#include "src/animation/AnimationConfigData.h"

#include <tinyxml2.h>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "src/animation/DecimalText.h"

namespace {

using tinyxml2::XMLElement;

// What a configuration holds, filled only when the whole file reads.
struct ConfigContent {
    std::map<int, ActionParameter> actions;
    std::vector<int> ids;
};

// The value of a listed attribute; false, with `missing` naming it, when absent.
bool attributeOf(const XMLElement* element, const char* name, std::string& value, std::string& missing) {
    // Null means the attribute is absent; one present but empty (par="") is accepted and yields an
    // empty string.
    const char* text = element->Attribute(name);
    if (!text) {
        missing = std::string("\"") + element->Name() + "\" without \"" + name + "\" (line " +
                  std::to_string(element->GetLineNum()) + ")";
        return false;
    }
    value = text;
    return true;
}

bool readMainSequence(const XMLElement* sequence, ConfigContent& content, std::string& error) {
    // Child elements count whatever their tag name, and their document order becomes the playing
    // order.
    for (const XMLElement* e = sequence->FirstChildElement(); e; e = e->NextSiblingElement()) {
        std::string par;
        if (!attributeOf(e, "par", par, error)) return false;
        content.ids.push_back(DecimalText::toInt(par));
    }
    return true;
}

bool readActions(const XMLElement* actions, ConfigContent& content, std::string& error) {
    for (const XMLElement* item = actions->FirstChildElement(); item; item = item->NextSiblingElement()) {
        ActionParameter parameter;
        std::string id;
        if (!attributeOf(item, "id", id, error) || !attributeOf(item, "type", parameter.type, error)) return false;
        // The label is never used when the item is performed: a missing one reads as "".
        if (const char* name = item->Attribute("name")) parameter.name = name;
        parameter.id = DecimalText::toInt(id);
        for (const XMLElement* p = item->FirstChildElement(); p; p = p->NextSiblingElement()) {
            std::string par;
            if (!attributeOf(p, "par", par, error)) return false;
            parameter.parameters.push_back(std::move(par));
        }
        // When an id occurs twice the later item replaces the earlier one whole, parameters
        // included.
        content.actions[parameter.id] = std::move(parameter);
    }
    return true;
}

}  // namespace

bool AnimationConfigData::loadConfigData(std::string path) {
    actionIdList.clear();
    actionMap.clear();
    const std::string text = engine::FileUtils::getInstance()->getStringFromFile(path);
    // A missing file is reported by whoever asked for it (the resource reports).
    if (text.empty()) return false;
    return loadConfigText(text, path);
}

bool AnimationConfigData::loadConfigText(const std::string& text, const std::string& path) {
    // Cleared here too, since this method can be called directly on an object that already holds a
    // configuration.
    actionIdList.clear();
    actionMap.clear();
    tinyxml2::XMLDocument document;
    std::string error;
    ConfigContent content;
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
        error = std::string("not well-formed XML: ") + document.ErrorStr();
    } else if (!document.RootElement()) {
        error = "no root element";
    } else {
        // The readers' return values are not needed: a failure leaves `error` non-empty, which
        // ends this loop. Repeated sections add up, and elements with other names are skipped.
        for (const XMLElement* e = document.RootElement()->FirstChildElement(); e && error.empty();
             e = e->NextSiblingElement()) {
            const std::string name = e->Name();
            // This spelling is part of the file format; saveConfigData writes the same one, so the
            // two must change together.
            if (name == "mainSequnce") {
                readMainSequence(e, content, error);
            } else if (name == "actions") {
                readActions(e, content, error);
            }
        }
    }
    if (!error.empty()) {
        engine::log("animation configuration %s refused: %s", path.c_str(), error.c_str());
        return false;
    }
    actionMap = std::move(content.actions);
    actionIdList = std::move(content.ids);
    return true;
}

void AnimationConfigData::saveConfigData(std::string path, std::vector<int> ids, std::map<int, ActionParameter> map) {
    // This replaces a file already at that path, so the sections added below never pile up on
    // those of an earlier save.
    if (!createConfigData(path)) return;
    const std::string writePath = getWritePath(path);
    tinyxml2::XMLDocument document;
    if (document.LoadFile(writePath.c_str()) != tinyxml2::XML_SUCCESS || !document.RootElement()) return;
    XMLElement* root = document.RootElement();
    root->SetAttribute("roleID", "");
    root->SetAttribute("roleName", "");
    XMLElement* sequence = root->InsertNewChildElement("mainSequnce");
    for (int id : ids) sequence->InsertNewChildElement("parameter")->SetAttribute("par", id);
    XMLElement* actions = root->InsertNewChildElement("actions");
    for (const auto& [id, parameter] : map) {
        XMLElement* item = actions->InsertNewChildElement("item");
        // The map's key is written, not the item's own `id` field: an item with id 7 stored under
        // key 3 is saved, and later loaded, as 3.
        item->SetAttribute("id", id);
        item->SetAttribute("type", parameter.type.c_str());
        item->SetAttribute("name", parameter.name.c_str());
        for (const std::string& par : parameter.parameters) {
            item->InsertNewChildElement("parameter")->SetAttribute("par", par.c_str());
        }
    }
    document.SaveFile(writePath.c_str());
}

const std::vector<int>& AnimationConfigData::getActionIdList() const { return actionIdList; }

const std::map<int, ActionParameter>& AnimationConfigData::getActionMap() const { return actionMap; }

const ActionParameter& AnimationConfigData::itemOf(int id) const {
    // Static, so the reference returned for an unknown id stays valid after the call.
    static const ActionParameter kNone;
    auto found = actionMap.find(id);
    return found == actionMap.end() ? kNone : found->second;
}

bool AnimationConfigData::createConfigData(std::string path) {
    tinyxml2::XMLDocument document;
    document.InsertEndChild(document.NewDeclaration());
    document.InsertEndChild(document.NewElement("data"));
    return document.SaveFile(getWritePath(path).c_str()) == tinyxml2::XML_SUCCESS;
}

bool AnimationConfigData::isXMLFileExist(std::string path) {
    return engine::FileUtils::getInstance()->isFileExist(path);
}

// Plain concatenation adds no separator: "out/" and "a.xml" give "out/a.xml", but "out" would give
// "outa.xml".
std::string AnimationConfigData::getWritePath(std::string path) { return writeDirectory + path; }
