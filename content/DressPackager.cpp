/*
 * Turns one catalogue entry into its zip archive, in memory. package() branches on the fid:
 * backgrounds and packages return early with a single entry, types 7 and 8 add an animated
 * armature to their skin and atlas, and the rest get one picture per bone. The names "item.png",
 * "item.plist" and the armature's file name are repeated in the skin, the export and the archive
 * entries, so they have to change together.
 */
#include "content/DressPackager.h"

#include <tinyxml2.h>

#include "content/AtlasPacker.h"
#include "content/AvatarMaker.h"
#include "content/AvatarModel.h"
#include "content/ExportWriter.h"
#include "content/IconArt.h"

namespace content {

namespace {

// The item armature: "rootbone" (no picture) carries "item", which sways or pulses.
std::string itemExport(const DressEntry& dress, const std::string& frame, const Canvas& picture) {
    ExportContents contents;
    contents.name = DressPackager::itemArmature(dress.pid);
    contents.bones = {{"rootbone", "", 0, 0, 0, ""}, {"item", "rootbone", 0, 0, 1, frame}};
    // The picture is listed without its extension, "d701_item.png" as "d701_item", while the bone
    // above keeps the full name. The cut of four characters relies on the frame name ending in
    // ".png".
    contents.pictures = {{frame.substr(0, frame.size() - 4), float(picture.width()), float(picture.height())}};
    ExportMovement idle;
    idle.name = "idle";
    idle.duration = 24;
    idle.loop = true;
    // Keys at 0, 12 and 24 of a 24-frame loop. The last key repeats the pose of the first, so the
    // loop closes without a jump.
    ExportKey a, b, c;
    b.fi = 12;
    c.fi = 24;
    a.easing = b.easing = 3;
    // Type 7 swings from -6 to 6 degrees and back; the other type that comes here, 8, swells to
    // 1.12 at the middle key and returns.
    if (dress.fid == 7) {
        a.rotation = c.rotation = -6;
        b.rotation = 6;
    } else {
        b.scaleX = b.scaleY = 1.12f;
    }
    idle.tracks = {{"rootbone", {ExportKey{}}}, {"item", {a, b, c}}};
    contents.movements.push_back(idle);
    contents.atlasPlist = "item.plist";
    contents.atlasPng = "item.png";
    return ExportWriter::write(contents);
}

// One part per interface bone of the type, each hanging the item armature on that bone.
std::string interfaceSkinXml(const DressEntry& dress, const std::string& type) {
    tinyxml2::XMLDocument doc;
    doc.InsertEndChild(doc.NewDeclaration());
    tinyxml2::XMLElement* root = doc.NewElement("skin");
    root->SetAttribute("bigPng", "item.png");
    root->SetAttribute("plist", "item.plist");
    root->SetAttribute("id", dress.pid);
    root->SetAttribute("type", type.c_str());
    doc.InsertEndChild(root);
    // Must equal the name under which package() adds the export to the archive.
    const std::string exportFile = DressPackager::itemArmature(dress.pid) + ".ExportJson";
    // Held in a local so that the bone list the loop walks stays alive even if typeBones() returns
    // a temporary. at() throws for a type without an entry.
    const auto typeBones = AvatarModel::typeBones();
    for (const std::string& bone : typeBones.at(type)) {
        tinyxml2::XMLElement* part = doc.NewElement("part");
        part->SetAttribute("rootbone", bone.c_str());
        part->SetAttribute("exportjson", exportFile.c_str());
        part->SetAttribute("postionx", "0");
        part->SetAttribute("postiony", "0");
        root->InsertEndChild(part);
    }
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    return printer.CStr();
}

}  // namespace

ZipWriter DressPackager::package(const DressEntry& dress) {
    const std::string folder = std::to_string(dress.pid) + "/";
    ZipWriter zip;
    if (dress.fid == 10) {
        zip.add(folder + "bg.png", IconArt::background(dress.look.variant).png());
        return zip;
    }
    if (dress.fid == 9) {
        // The empty map is what leaves this skin without parts. The members are not looked at
        // here; they reach the client through the server's records.
        zip.add(folder + "skin.xml", AvatarMaker::skinXml(std::to_string(dress.pid), "package", "", "", {}));
        return zip;
    }
    const auto& names = AvatarModel::fidTypeNames();
    const std::string type = names.count(dress.fid) ? names.at(dress.fid) : "";
    AtlasPacker packer;
    if (dress.fid == 7 || dress.fid == 8) {
        const std::string frame = dress.framePrefix + "item.png";
        Canvas picture = PartArt::item(dress.look);
        // Has to come before the move below, as it reads the picture's width and height.
        const std::string exportText = itemExport(dress, frame, picture);
        packer.add(frame, std::move(picture));
        const Atlas atlas = packer.pack("item.png");
        zip.add(folder + "skin.xml", interfaceSkinXml(dress, type));
        zip.add(folder + itemArmature(dress.pid) + ".ExportJson", exportText);
        zip.add(folder + "item.png", atlas.png);
        zip.add(folder + "item.plist", atlas.plist);
        return zip;
    }
    // Bone to frame name. The skin gets the same names the atlas was packed with, which is how
    // each bone finds its picture. With the shared prefix, dresses 501 and 502 produce equal frame
    // names in separate atlases.
    std::map<std::string, std::string> frames;
    for (const std::string& bone : PartArt::dressBones(dress.fid)) {
        const std::string frame = dress.framePrefix + bone + ".png";
        packer.add(frame, PartArt::dress(dress.look, bone));
        frames[bone] = frame;
    }
    const Atlas atlas = packer.pack("item.png");
    zip.add(folder + "skin.xml",
            AvatarMaker::skinXml(std::to_string(dress.pid), type, "item.png", "item.plist", frames));
    zip.add(folder + "item.png", atlas.png);
    zip.add(folder + "item.plist", atlas.plist);
    return zip;
}

}  // namespace content
