/*
 * Builds the avatar's files for each gender: armature exports with their body atlas, default
 * skins, the list of bones by dress type, and the zip package of a single animation.
 * writeApplication() writes the set that ships with the application, and baseActionPackage() puts
 * the same three export files into a zip for the animation asked for. Both take the picture from
 * bodyAtlas(), which packs a gender's body once, and give its list the export's own picture name.
 * The pieces are joined by names alone, so frame, file and display names must be spelled alike
 * wherever they are built.
 */
#include "content/AvatarMaker.h"

#include <tinyxml2.h>

#include "content/AvatarModel.h"
#include "content/ExportWriter.h"
#include "content/MotionLibrary.h"
#include "content/PartArt.h"

namespace content {

namespace {

// The body atlas is packed once under a neutral picture name; each export's copy names its own.
std::string renamedPlist(const Atlas& atlas, const std::string& picture) {
    std::string plist = atlas.plist;
    // Must match the name bodyAtlas() packs under. AtlasPacker writes it twice in the metadata,
    // hence the loop; frame names must not contain it, or they would be changed too.
    const std::string from = "atlas.png";
    // The search resumes behind the inserted name; otherwise a picture name that itself contains
    // "atlas.png" would be found again without end.
    for (size_t at = plist.find(from); at != std::string::npos; at = plist.find(from, at + picture.size()))
        plist.replace(at, from.size(), picture);
    return plist;
}

std::string xmlText(tinyxml2::XMLDocument& doc) {
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    // The text belongs to the printer, so it is copied into the returned string before the printer
    // goes away.
    return printer.CStr();
}

std::vector<std::string> bonesOfType(const std::string& type) {
    std::vector<std::string> out;
    for (const AvatarBone& b : AvatarModel::bones())
        if (b.type == type) out.push_back(b.name);
    return out;
}

// Default skin folder: one part putting the type's pictures on its bones.
void writeDefaultSkin(FileTree& app, const std::string& gender, const std::string& type) {
    const std::string id = "default_" + type + "_" + gender;
    const std::string folder = "AnimatonData/DefaultSkin/" + id + "/";
    AtlasPacker packer;
    std::map<std::string, std::string> frames;
    for (const std::string& bone : bonesOfType(type)) {
        // The id in front keeps these frames apart from the gender/bone names of the body atlas:
        // the type "body" for "girl" gives "default_body_girl/" and the bone's name.
        const std::string frame = id + "/" + bone + ".png";
        packer.add(frame, type == "body" ? PartArt::body(gender, bone) : PartArt::underclothes(gender, bone));
        // The skin file refers to the picture by this name, so it has to be the very one given to
        // the packer.
        frames[bone] = frame;
    }
    const Atlas atlas = packer.pack(type + ".png");
    app.write(folder + type + ".png", atlas.png);
    app.write(folder + type + ".plist", atlas.plist);
    app.write(folder + "skin.xml", AvatarMaker::skinXml(id, type, type + ".png", type + ".plist", frames));
}

}  // namespace

const Atlas& AvatarMaker::bodyAtlas(const std::string& gender) {
    // All animations of a gender share one atlas, so only the first request for that gender draws
    // and packs the parts.
    auto it = _bodyAtlases.find(gender);
    if (it != _bodyAtlases.end()) return it->second;
    AtlasPacker packer;
    for (const std::string& bone : bonesOfType("body"))
        packer.add(gender + "/" + bone + ".png", PartArt::body(gender, bone));
    return _bodyAtlases.emplace(gender, packer.pack("atlas.png")).first->second;
}

std::string AvatarMaker::exportText(const std::string& gender, const std::string& animation) {
    const std::string name = AvatarModel::fullName(gender, animation);
    ExportContents contents;
    contents.name = name;
    for (const AvatarBone& b : AvatarModel::bones()) {
        // Every bone goes into the skeleton, but only the body bones get a picture here; the
        // others keep an empty display.
        ExportBone e{b.name, b.parent, b.x, b.y, b.z, ""};
        if (b.type == "body") {
            // Has to equal the frame name that bodyAtlas() gives the same bone.
            e.display = gender + "/" + b.name + ".png";
            // The picture entry leaves out the extension and takes the full, untrimmed size, twice
            // the half extents: 20 and 35 give 40 by 70.
            contents.pictures.push_back({gender + "/" + b.name, 2 * b.halfW, 2 * b.halfH});
        }
        contents.bones.push_back(e);
    }
    // Each export carries a single movement, so every animation has its own export with the whole
    // skeleton repeated.
    contents.movements.push_back(MotionLibrary::movement(animation));
    // The export's name followed by 0 is also how writeApplication() and baseActionPackage() name
    // the files they put beside it.
    contents.atlasPlist = name + "0.plist";
    contents.atlasPng = name + "0.png";
    return ExportWriter::write(contents);
}

void AvatarMaker::writeApplication(FileTree& app) {
    for (const std::string& gender : AvatarModel::genders()) {
        const Atlas& atlas = bodyAtlas(gender);
        for (const std::string& animation : AvatarModel::animations()) {
            // Animations left out here can still be built by baseActionPackage(), which does not
            // make this check.
            if (!AvatarModel::shippedWithApplication(animation)) continue;
            const std::string name = AvatarModel::fullName(gender, animation);
            const std::string folder = "AnimatonData/exportjson/" + name + "/";
            app.write(folder + name + ".ExportJson", exportText(gender, animation));
            // The picture's bytes are the same for each animation of the gender; only the list
            // differs, as it names its picture file.
            app.write(folder + name + "0.png", atlas.png);
            app.write(folder + name + "0.plist", renamedPlist(atlas, name + "0.png"));
        }
        // Default skins depend on the gender but not on the animation, so they are written once
        // outside the inner loop.
        writeDefaultSkin(app, gender, "body");
        writeDefaultSkin(app, gender, "underclothes");
    }
    app.write("AnimatonData/bone.xml", boneXml());
}

ZipWriter AvatarMaker::baseActionPackage(const std::string& gender, const std::string& animation) {
    const std::string name = AvatarModel::fullName(gender, animation);
    const Atlas& atlas = bodyAtlas(gender);
    const std::string plist = renamedPlist(atlas, name + "0.png");
    ZipWriter zip;
    // Entries sit in a folder named after the export, the same layout writeApplication() uses
    // below exportjson/.
    zip.add(name + "/" + name + ".ExportJson", exportText(gender, animation));
    zip.add(name + "/" + name + "0.png", atlas.png);
    zip.add(name + "/" + name + "0.plist", plist);
    return zip;
}

std::string AvatarMaker::boneXml() {
    tinyxml2::XMLDocument doc;
    doc.InsertEndChild(doc.NewDeclaration());
    tinyxml2::XMLElement* root = doc.NewElement("bones");
    doc.InsertEndChild(root);
    // This is a copy, so the bones added to "dress" below stay out of AvatarModel's own table.
    std::map<std::string, std::vector<std::string>> types = AvatarModel::typeBones();
    // A one-piece dress hides clothes and trousers: the avatar never takes those off while a dress
    // is chosen, so putting the dress on must clear their bones too.
    std::vector<std::string>& dress = types["dress"];
    // Looking up a type that is absent adds an empty one, but a std::map does not move its
    // entries, so the `dress` reference stays valid.
    for (const char* hidden : {"clothes", "trousers"})
        dress.insert(dress.end(), types[hidden].begin(), types[hidden].end());
    // Types come out in alphabetical order and bones in list order, so "dress" has its own bones
    // first, then those of clothes, then trousers.
    for (const auto& [type, names] : types) {
        tinyxml2::XMLElement* t = doc.NewElement("type");
        t->SetAttribute("type", type.c_str());
        for (const std::string& name : names) {
            tinyxml2::XMLElement* b = doc.NewElement("bone");
            b->SetAttribute("name", name.c_str());
            t->InsertEndChild(b);
        }
        root->InsertEndChild(t);
    }
    return xmlText(doc);
}

std::string AvatarMaker::skinXml(const std::string& id, const std::string& type, const std::string& png,
                                 const std::string& plist, const std::map<std::string, std::string>& boneFrames) {
    tinyxml2::XMLDocument doc;
    doc.InsertEndChild(doc.NewDeclaration());
    tinyxml2::XMLElement* root = doc.NewElement("skin");
    root->SetAttribute("bigPng", png.c_str());
    root->SetAttribute("plist", plist.c_str());
    root->SetAttribute("id", id.c_str());
    root->SetAttribute("type", type.c_str());
    doc.InsertEndChild(root);
    // Without frames the skin has no part at all, just the root with its attributes.
    if (!boneFrames.empty()) {
        tinyxml2::XMLElement* part = doc.NewElement("part");
        part->SetAttribute("rootbone", "");
        part->SetAttribute("exportjson", "");
        part->SetAttribute("postionx", "0");
        part->SetAttribute("postiony", "0");
        // One display per bone, in order of bone name because the map is sorted, so equal input
        // gives equal text.
        for (const auto& [bone, frame] : boneFrames) {
            tinyxml2::XMLElement* d = doc.NewElement("display");
            d->SetAttribute("boneName", bone.c_str());
            d->SetAttribute("pngName", frame.c_str());
            part->InsertEndChild(d);
        }
        root->InsertEndChild(part);
    }
    return xmlText(doc);
}

}  // namespace content
