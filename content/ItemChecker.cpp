/*
 * Checks dress content by loading it with the engine's parsers and comparing the names that refer
 * to each other. checkPackage() unpacks an archive and hands its entries as a lookup to
 * checkItem(), which goes through skin.xml and calls checkAtlas() and checkExport() for the files
 * it names. Problems become lines in the shared report, and checking goes on where the remaining
 * data still makes sense. The frame names gathered by checkAtlas() must be complete before
 * displays are compared with them. The bone table has to be parsed beforehand.
 */
#include "content/ItemChecker.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstdlib>

#include "content/ZipReader.h"
#include "engine/armature/ExportParser.h"
#include "engine/render/Image.h"
#include "engine/render/PropertyList.h"

namespace content {

namespace {

// Turns a missing attribute into "" because a std::string must not be built from null. Callers
// that need to tell missing from empty ask Attribute() themselves.
const char* attr(const tinyxml2::XMLElement* e, const char* name) {
    const char* v = e->Attribute(name);
    return v ? v : "";
}

// rfind with position 0 can only match at the start, so this tests the prefix without searching
// the rest.
bool isInterfaceType(const std::string& type) { return type.rfind("interface_", 0) == 0; }

// "{{x,y},{w,h}}" into four numbers; false when malformed.
bool rectOf(const std::string& text, double out[4]) {
    // Braces are dropped and commas become spaces: "{{2,4},{30,60}}" turns into "2 4 30 60", which
    // strtod reads number by number.
    std::string digits;
    for (char c : text)
        if (c != '{' && c != '}') digits.push_back(c == ',' ? ' ' : c);
    char* end = nullptr;
    const char* p = digits.c_str();
    for (int i = 0; i < 4; ++i) {
        out[i] = std::strtod(p, &end);
        // strtod leaves `end` at the start when it finds no number, so fewer than four values fail
        // here; text after the fourth is ignored.
        if (end == p) return false;
        p = end;
    }
    return true;
}

std::string withoutExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Keeps the trailing slash, so a file name can be appended directly: "arm/hat.json" gives "arm/",
// and "hat.json" gives "".
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

}  // namespace

bool BoneTable::parse(const std::string& xml, BoneTable& out, std::string& error) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.c_str(), xml.size()) != tinyxml2::XML_SUCCESS || !doc.RootElement()) {
        error = "not XML";
        return false;
    }
    for (const tinyxml2::XMLElement* t = doc.RootElement()->FirstChildElement(); t; t = t->NextSiblingElement()) {
        const std::string type = attr(t, "type");
        // Elements without a type are passed over, and the first listing of a type wins. `out` is
        // not cleared, so types it already holds count as listed too.
        if (type.empty() || out.types.count(type)) continue;
        std::vector<std::string>& names = out.types[type];
        for (const tinyxml2::XMLElement* b = t->FirstChildElement(); b; b = b->NextSiblingElement()) {
            names.push_back(attr(b, "name"));
            out.all.insert(names.back());
        }
    }
    // Well-formed XML of another kind ends here; a type with no bones is still accepted.
    if (out.types.empty()) {
        error = "lists no type";
        return false;
    }
    return true;
}

bool ItemChecker::checkAtlas(const std::string& plist, const std::string* png, const std::string& where,
                             std::set<std::string>& frames, CheckReport& report) {
    const engine::PropertyList::Parsed list = engine::PropertyList::parse(plist);
    const std::string& error = list.error();
    // Points into `list`, which must stay alive until the frames have been read.
    const engine::PropertyList* entries = list ? list->find("frames") : nullptr;
    if (!entries || !entries->isDict()) {
        report.add(where, "not an atlas frame list" + (error.empty() ? std::string() : " (" + error + ")"));
        return false;
    }
    // Stays empty when the picture is missing or unreadable. The bounds test is then skipped, but
    // frame names are still collected, so one bad picture does not make each display look wrong as
    // well.
    engine::Image picture;
    if (!png) {
        report.add(where, "its atlas picture is missing");
    } else if (!picture.loadPNGFromMemory(std::vector<uint8_t>(png->begin(), png->end()))) {
        report.add(where, "its atlas picture is not a PNG");
    }
    for (const auto& [name, frame] : entries->dict()) {
        // Added before the rectangle is read, so a frame with a bad rectangle is reported once and
        // not again as missing by whoever uses it.
        frames.insert(name);
        double rect[4];
        if (!rectOf(frame.stringFor("frame"), rect)) {
            report.add(where, "frame '" + name + "' has no readable rectangle");
            continue;
        }
        // The rectangle gives the size before turning, so a rotated frame swaps its sides in the
        // atlas: "{{2,4},{30,60}}" covers 60 x 30 there and ends at x = 62, y = 34.
        const bool rotated = frame.boolFor("rotated");
        const double w = rotated ? rect[3] : rect[2], h = rotated ? rect[2] : rect[3];
        if (!picture.empty() &&
            (rect[0] < 0 || rect[1] < 0 || rect[0] + w > picture.width() || rect[1] + h > picture.height()))
            report.add(where, "frame '" + name + "' lies outside the atlas picture");
    }
    // True means the list could be read, even when single frames or the picture were reported.
    return true;
}

bool ItemChecker::checkExport(const std::string& text, const std::string& where, const std::string& armature,
                              const Lookup& files, const std::set<std::string>& bones, CheckReport& report,
                              std::vector<std::string>* events) {
    const engine::Result<engine::ExportData> data = engine::ExportParser::parse(text);
    if (!data) {
        report.add(where, "not an armature export: " + data.error());
        return false;
    }
    // Points into `data`; if several armatures share the name, the last one is used.
    const engine::ArmatureData* found = nullptr;
    for (const engine::ArmatureData& a : data->armatures)
        if (a.name == armature) found = &a;
    if (!found) {
        report.add(where, "holds no armature named '" + armature + "'");
        return false;
    }
    // Shared by all atlases of the export, because a display may take its picture from any of
    // them.
    std::set<std::string> frames;
    for (size_t i = 0; i < data->atlasFiles.size(); ++i) {
        const std::string plistPath = data->atlasFiles[i];
        // An atlas without a listed image falls back to the same name: "hat.plist" looks for
        // "hat.png".
        const std::string pngPath =
            i < data->atlasImages.size() ? data->atlasImages[i] : withoutExtension(plistPath) + ".png";
        const std::string* plist = files(plistPath);
        if (!plist) {
            report.add(where, "its atlas '" + plistPath + "' is missing");
            continue;
        }
        checkAtlas(*plist, files(pngPath), where + " (" + plistPath + ")", frames, report);
    }
    // Only image displays need a frame. Replacing the extension lets "girl/head" and
    // "girl/head.png" both match the frame "girl/head.png".
    for (const engine::BoneData& b : found->bones)
        for (const engine::DisplayData& d : b.displays)
            if (d.type == engine::DisplayType::Image && !frames.count(withoutExtension(d.name) + ".png"))
                report.add(where, "bone '" + b.name + "' shows '" + d.name + "', which is in none of its atlases");
    for (const std::string& bone : bones)
        if (!found->findBone(bone)) report.add(where, "has no bone '" + bone + "'");
    if (events) {
        // Collects from every animation in the export, not just those of the named armature;
        // repeated texts are kept.
        for (const engine::AnimationData& a : data->animations)
            for (const engine::MovementData& m : a.movements)
                for (const engine::TrackData& t : m.tracks)
                    for (const engine::FrameData& f : t.frames)
                        if (!f.event.empty()) events->push_back(f.event);
    }
    return true;
}

void ItemChecker::checkItem(const Lookup& files, const std::string& where, const BoneTable& bones,
                            CheckReport& report) {
    const std::string* skin = files("skin.xml");
    if (!skin) {
        report.add(where, "has no skin.xml");
        return;
    }
    const std::string at = where + "skin.xml";
    tinyxml2::XMLDocument doc;
    if (doc.Parse(skin->c_str(), skin->size()) != tinyxml2::XML_SUCCESS || !doc.RootElement()) {
        report.add(at, "not XML");
        return;
    }
    const tinyxml2::XMLElement* root = doc.RootElement();
    for (const char* name : {"bigPng", "plist", "id", "type"})
        if (!root->Attribute(name)) report.add(at, std::string("the root lacks the attribute \"") + name + "\"");
    const std::string type = attr(root, "type"), png = attr(root, "bigPng"), plist = attr(root, "plist");
    // "package" is accepted without an entry in the bone table; its bone list below is then empty
    // unless the table has one.
    if (type != "package" && !bones.types.count(type)) report.add(at, "type '" + type + "' is not in bone.xml");

    std::set<std::string> frames;
    if (!plist.empty()) {
        const std::string* list = files(plist);
        if (!list)
            report.add(at, "its atlas '" + plist + "' is missing");
        else
            checkAtlas(*list, png.empty() ? nullptr : files(png), where + plist, frames, report);
    } else if (root->FirstChildElement()) {
        report.add(at, "names no atlas but has parts");
    }
    const auto& ofType = bones.types.count(type) ? bones.types.at(type) : std::vector<std::string>();
    for (const tinyxml2::XMLElement* part = root->FirstChildElement(); part; part = part->NextSiblingElement()) {
        const std::string rootbone = attr(part, "rootbone"), exportFile = attr(part, "exportjson");
        for (const char* name : {"rootbone", "exportjson", "postionx", "postiony"})
            if (!part->Attribute(name)) report.add(at, std::string("a part lacks the attribute \"") + name + "\"");
        if (!rootbone.empty() && !bones.all.count(rootbone))
            report.add(at, "rootbone '" + rootbone + "' is not in bone.xml");
        if (!exportFile.empty()) {
            if (!isInterfaceType(type)) report.add(at, "an item armature on a '" + type + "' item is never attached");
            // Stricter than the test above: for an interface item the bone must belong to this
            // very type, not merely exist somewhere in the table.
            if (isInterfaceType(type) && std::find(ofType.begin(), ofType.end(), rootbone) == ofType.end())
                report.add(at, "rootbone '" + rootbone + "' is not a bone of type '" + type + "'");
            const std::string* text = files(exportFile);
            if (!text) {
                report.add(at, "its item armature '" + exportFile + "' is missing");
            } else {
                // "arm/hat.json" gives the folder "arm/" and the armature name "hat". The export
                // names its atlases relative to itself, so the lookup puts this folder in front.
                // The armature must also have a bone literally called "rootbone".
                const std::string folder = folderOf(exportFile);
                checkExport(
                    *text, where + exportFile, withoutExtension(exportFile.substr(folder.size())),
                    [&](const std::string& p) { return files(folder + p); }, {"rootbone"}, report);
            }
        }
        for (const tinyxml2::XMLElement* d = part->FirstChildElement(); d; d = d->NextSiblingElement()) {
            const std::string bone = attr(d, "boneName"), frame = attr(d, "pngName");
            if (!bones.all.count(bone)) report.add(at, "bone '" + bone + "' is not in bone.xml");
            // Skipped when the root names no atlas, since that was already reported once above.
            if (!plist.empty() && !frames.count(frame))
                report.add(at, "frame '" + frame + "' is not in its atlas '" + plist + "'");
        }
    }
}

void ItemChecker::checkPackage(const std::string& zipPath, const std::string& where, int pid, int fid,
                               const BoneTable& bones, CheckReport& report) {
    std::map<std::string, std::string> entries;
    std::string error;
    if (!ZipReader::read(zipPath, entries, error)) {
        report.add(where, error);
        return;
    }
    if (entries.empty()) {
        report.add(where, "an empty archive");
        return;
    }
    // The map is sorted, so this is the first entry by name, whatever the order in the archive.
    const std::string& first = entries.begin()->first;
    // With pid 12 the folder is "12/". With pid 0, "12/skin.xml" also gives "12/", while a name
    // without a slash gives "": npos + 1 wraps to 0.
    std::string folder = pid > 0 ? std::to_string(pid) + "/" : first.substr(0, first.find('/') + 1);
    // An empty prefix would match everything; "/" makes entries at the top level show up as lying
    // outside a folder.
    if (folder.empty()) folder = "/";
    for (const auto& [name, bytes] : entries)
        if (name.compare(0, folder.size(), folder) != 0)
            report.add(where, "entry '" + name + "' lies outside its folder '" + folder + "'");
    // Hands out pointers into `entries`, which therefore must outlive the checks below.
    auto lookup = [&](const std::string& p) -> const std::string* {
        auto it = entries.find(folder + p);
        return it == entries.end() ? nullptr : &it->second;
    };
    // A package checked on its own is a background when it holds a picture and no item.
    if (fid == 10 || (fid == 0 && !lookup("skin.xml") && lookup("bg.png"))) {
        const std::string* bg = lookup("bg.png");
        engine::Image picture;
        if (!bg)
            report.add(where, "a background without '" + folder + "bg.png'");
        else if (!picture.loadPNGFromMemory(std::vector<uint8_t>(bg->begin(), bg->end())))
            report.add(where, "'" + folder + "bg.png' is not a PNG");
        return;
    }
    checkItem(lookup, where + ":" + folder, bones, report);
}

}  // namespace content
