/*
 * Renders PNG sheets of generated content through the engine's own loaders and software renderer,
 * so a person can look at what the application would show. Server packages are first unpacked into
 * a work folder, which then joins the application folder on the engine's search paths; the later
 * steps load from these by relative path. Avatars are built from an export plus worn item folders,
 * stepped to a pose and drawn into fixed panels, while layouts and atlases are drawn directly. The
 * drawing steps share the engine's singleton caches and one running count of saved pictures. Nodes
 * are held by raw pointer, so the autorelease pool is cleared only after the last sheet.
 */
#include "content/PreviewMaker.h"

#include <tinyxml2.h>

#include <filesystem>
#include <map>

#include "content/AvatarModel.h"
#include "content/DressPackager.h"
#include "content/FileTree.h"
#include "content/MotionLibrary.h"
#include "content/SceneNeeds.h"
#include "content/ZipReader.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/armature/Skin.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Ref.h"
#include "engine/node/Sprite.h"
#include "engine/render/CairoRenderer.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Text.h"

namespace content {

namespace {

// Size of one avatar panel in sheet pixels; sheet sizes and panel positions are multiples of it,
// so changing it resizes every avatar sheet.
constexpr float kPanelW = 300, kPanelH = 540;

// Unpacks the server's packages the preview wears into `work` the way the module would:
// base actions into "AnimatonData/exportjson/", dresses into "AnimatonData/skindata/".
bool unpack(const std::string& zip, const std::string& folder, std::string& error) {
    std::map<std::string, std::string> entries;
    // The reader's message lacks the archive's name, so it is put in front here.
    if (!ZipReader::read(zip, entries, error)) {
        error = zip + ": " + error;
        return false;
    }
    // The folder must end in a slash, because the tree joins root and entry name as plain text.
    // Dress entries carry their own "<pid>/" prefix, so many packages can share one folder.
    FileTree tree(folder);
    // Names ending in a slash are folder entries without content; the tree makes the folders it
    // needs while writing files.
    for (const auto& [name, bytes] : entries)
        if (!name.empty() && name.back() != '/') tree.write(name, bytes);
    // The tree remembers only its first failure and keeps going, so one look after the loop is
    // enough. On success this also leaves the error text empty.
    error = tree.error();
    return tree.ok();
}

// Puts an item folder on an armature as the module does: its atlas into the frame cache, its
// frames on the bones, its item armatures on the interface bones (front variant shown).
void wear(engine::Armature* armature, const std::string& folder) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    tinyxml2::XMLDocument doc;
    const std::string text = files->getStringFromFile(folder + "/skin.xml");
    // An item without a readable skin.xml is skipped silently, and the armature stays as it was.
    if (doc.Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS || !doc.RootElement()) return;
    const tinyxml2::XMLElement* root = doc.RootElement();
    const std::string png = root->Attribute("bigPng") ? root->Attribute("bigPng") : "";
    const std::string plist = root->Attribute("plist") ? root->Attribute("plist") : "";
    // The atlas has to be in the frame cache before the parts are walked, since the skins below
    // are found by frame name alone. A skin without a plist, such as a package's, has no frames to
    // load.
    if (!plist.empty())
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(folder + "/" + plist, folder + "/" + png);
    for (const tinyxml2::XMLElement* part = root->FirstChildElement(); part; part = part->NextSiblingElement()) {
        const std::string exportFile = part->Attribute("exportjson") ? part->Attribute("exportjson") : "";
        const std::string rootbone = part->Attribute("rootbone") ? part->Attribute("rootbone") : "";
        engine::Bone* anchor = armature->getBone(rootbone);
        // A part may hold an item armature, bone pictures or both. The armature needs an export
        // file and an anchor bone that this avatar has; otherwise only the pictures are put on.
        if (!exportFile.empty() && anchor) {
            const std::string full = files->fullPathForFilename(folder + "/" + exportFile);
            engine::ArmatureDataManager::getInstance()->addArmatureFileInfo("", "", full);
            // The armature is looked up by its export's file name without the extension:
            // "item701.ExportJson" gives "item701".
            engine::Armature* item = engine::Armature::create(exportFile.substr(0, exportFile.rfind('.')));
            if (item && item->getBone("rootbone")) {
                item->getAnimation()->playWithIndex(0);
                // Items on interface bones of another variant are still added, but hidden. The
                // lookup throws for a name outside the interface bone table, so a part with an
                // export must name one of those bones as its rootbone.
                item->setVisible(AvatarModel::interfaceBones().at(rootbone) == 1);
                // The item takes the anchor's z order so that it is layered among the avatar's
                // bones where the anchor sits. Linking its own "rootbone" under the anchor is what
                // makes it follow the avatar's movement.
                armature->addChild(item, anchor->getLocalZOrder());
                anchor->addChildBone(item->getBone("rootbone"));
            }
        }
        for (const tinyxml2::XMLElement* d = part->FirstChildElement(); d; d = d->NextSiblingElement()) {
            engine::Bone* bone = armature->getBone(d->Attribute("boneName") ? d->Attribute("boneName") : "");
            engine::Skin* skin =
                engine::Skin::createWithSpriteFrameName(d->Attribute("pngName") ? d->Attribute("pngName") : "");
            // All pictures go to display index 0, so folders worn one after another address the
            // same slot on a bone they share. A part naming an unknown bone or frame is passed
            // over.
            if (bone && skin) bone->addDisplay(skin, 0);
        }
    }
}

// Builds an undressed avatar, for example from
// "AnimatonData/exportjson/girl_standby/girl_standby.ExportJson", and puts on the body before the
// underclothes. The relative path lets the export come from either the application folder or the
// unpacked base actions. Gives null when no armature of that name can be created; callers add
// dresses afterwards with wear.
engine::Armature* avatar(const std::string& gender, const std::string& animation) {
    const std::string name = AvatarModel::fullName(gender, animation);
    engine::ArmatureDataManager::getInstance()->addArmatureFileInfo("AnimatonData/exportjson/" + name + "/" + name +
                                                                    ".ExportJson");
    engine::Armature* armature = engine::Armature::create(name);
    if (!armature) return nullptr;
    wear(armature, "AnimatonData/DefaultSkin/default_body_" + gender);
    wear(armature, "AnimatonData/DefaultSkin/default_underclothes_" + gender);
    return armature;
}

// Plays the armature's movement for `frames` frames of 1/24 s (items hung on it too).
void advance(engine::Armature* armature, int frames) {
    armature->getAnimation()->playWithIndex(0, 0);
    // The bound is inclusive, so `frames` + 1 updates run: 0 still makes one, which a resting pose
    // relies on, and 14 makes 15.
    for (int i = 0; i <= frames; ++i) {
        armature->update(1.0f / 24);
        // Only direct children are stepped, which is where wear puts item armatures. They play
        // their own movement and get the same time step as the avatar.
        for (engine::Node* child : armature->getChildren())
            if (auto* item = dynamic_cast<engine::Armature*>(child)) item->update(1.0f / 24);
    }
}

// Draws `node` (its origin at the feet) into one panel, clipped to it.
void drawPanel(engine::Image& sheet, engine::Node* node, float panelX, float panelY, float scale) {
    engine::CairoRenderer renderer(sheet, 1, 1, float(sheet.height()));
    renderer.pushClipRect(engine::AffineTransform::IDENTITY, engine::Rect(panelX, panelY, kPanelW, kPanelH));
    // The node's origin lands at the middle of the panel's width, 30 above its bottom edge. For
    // the panel at (300, 0) that is (450, 30).
    const engine::AffineTransform at = engine::makeAffine(scale, 0, 0, scale, panelX + kPanelW / 2, panelY + 30);
    node->visit(renderer, at);
    renderer.popClip();
}

void panelBackground(engine::Image& sheet, float x, float y, bool dark) {
    engine::CairoRenderer renderer(sheet, 1, 1, float(sheet.height()));
    // The inset of 2 on each side leaves a 4 pixel gap between neighbouring panels.
    renderer.fillRect(engine::AffineTransform::IDENTITY, engine::Rect(x + 2, y + 2, kPanelW - 4, kPanelH - 4),
                      dark ? engine::Color4F(0.86f, 0.9f, 0.95f, 1) : engine::Color4F(0.95f, 0.96f, 0.98f, 1));
}

// The dress-up zone as its scene fills it: the dressed avatar on "NodeRole", a button per type
// in "ListBtn" and a page of eight hair tiles in "PageDress".
engine::Node* filledZone(const std::string& server) {
    // `server` must end in a slash, as icon paths are appended to it. "NodeRole" and "NodeScroll"
    // are used without a null check, so the zone layout has to contain them, as must the tile
    // layout its named labels and backgrounds.
    engine::Node* zone = engine::LayoutLoader::createNode("csb/ZoneScene/ZoneScene.csb");
    if (!zone) return nullptr;
    engine::Armature* girl = avatar("girl", "standby");
    if (girl) {
        for (int pid : {103, 204, 302, 505, 601, 701}) wear(girl, "AnimatonData/skindata/" + std::to_string(pid));
        // One update poses the bones and the worn items before the avatar is placed.
        advance(girl, 0);
        girl->setPosition(zone->getChildByName("NodeRole")->getPosition());
        zone->addChild(girl, 2);
    }
    engine::Node* scroll = zone->getChildByName("NodeScroll");
    auto* list = dynamic_cast<engine::ListView*>(scroll->getChildByName("ListBtn"));
    for (int fid = 1; list && fid <= 10; ++fid) {
        // Type 1 uses its highlighted picture, so the list looks as if the first type were chosen.
        const std::string icon = server + "comm/icon/type/" + std::to_string(fid) + (fid == 1 ? "_on.png" : ".png");
        engine::Button* button = engine::Button::create(icon, icon);
        if (button) list->pushBackCustomItem(button);
    }
    auto* pages = dynamic_cast<engine::PageView*>(scroll->getChildByName("PageDress"));
    // Without a page view the zone is still returned, with its avatar and buttons.
    if (!pages) return zone;
    engine::Layout* page = engine::Layout::create();
    page->setContentSize(pages->getContentSize());
    for (int i = 0; i < 8; ++i) {
        engine::Node* tile = engine::LayoutLoader::createNode("csb/Common/DressIcon.csb");
        if (!tile) break;
        const engine::Size cell = tile->getChildByName("ImgBg")->getContentSize();
        // Tiles fill four columns and two rows from the top left, with y pointing up. With cells
        // of 170 x 200 on a page 410 high, tile 5 is column 1, row 1 and sits at (170, 10).
        tile->setPosition(cell.width * float(i % 4), pages->getContentSize().height - cell.height * float(1 + i / 4));
        auto* picture = dynamic_cast<engine::Sprite*>(tile->getChildByName("SpIcon"));
        // The eight tiles show dresses 101 to 108.
        if (picture) picture->setTexture(server + "comm/icon/dress/" + std::to_string(101 + i) + ".png");
        if (auto* name = dynamic_cast<engine::Text*>(tile->getChildByName("LabName")))
            name->setString("发型" + std::to_string(i + 1));
        // Labels and marks are varied to show each state: tiles 3 and 7 get the day label, the
        // others "LabForver", and tile 2 also gets the yellow background and "SpRed".
        tile->getChildByName(i % 4 == 3 ? "LabDay" : "LabForver")->setVisible(true);
        if (i == 2) {
            tile->getChildByName("ImgBgYellow")->setVisible(true);
            tile->getChildByName("SpRed")->setVisible(true);
        }
        page->addChild(tile);
    }
    pages->addPage(page);
    return zone;
}

// The count grows only after a successful write, so it tells how many pictures are really on disk.
bool save(const engine::Image& image, const std::string& path, int& count) {
    if (!image.savePNG(path)) return false;
    ++count;
    return true;
}

}  // namespace

namespace {

// The base action packages and the dresses the pictures wear, unpacked where the engine looks.
bool unpackContent(const std::string& root, const std::string& work, std::string& error) {
    namespace fs = std::filesystem;
    // With the error code overload, a base folder that cannot be opened yields an empty listing
    // instead of an exception, and the dresses are still unpacked.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(root + "server/comm/base", ec))
        if (!unpack(entry.path().string(), work + "AnimatonData/exportjson/", error)) return false;
    // These are the dresses of both outfits below; the filled zone and the atlas sheets use a
    // subset. A pid added to any of those lists has to be added here too, or its folder will not
    // exist in the work folder.
    for (int pid : {103, 204, 302, 505, 601, 701, 110, 401, 506, 604, 801})
        if (!unpack(root + "server/comm/res/" + std::to_string(pid) + ".zip", work + "AnimatonData/skindata/", error))
            return false;
    return true;
}

// Every export at rest (top row) and in the middle of its movement (bottom row), a sheet per
// gender. False, with `error`, when an export has no armature.
bool drawAvatarSheets(const std::string& out, int& count, std::string& error) {
    for (const std::string& gender : AvatarModel::genders()) {
        const auto& animations = AvatarModel::animations();
        engine::Image sheet(int(kPanelW * animations.size()), int(2 * kPanelH));
        for (size_t i = 0; i < animations.size(); ++i) {
            for (int row = 0; row < 2; ++row) {
                // The y axis points up, so row 0 is placed at y = 540, the upper half, and row 1
                // at y = 0.
                const float x = kPanelW * float(i), y = kPanelH * float(1 - row);
                panelBackground(sheet, x, y, row == 1);
                // Each panel gets a new armature, so no pose carries over from the panel before.
                engine::Armature* armature = avatar(gender, animations[i]);
                if (!armature) {
                    error = "no armature " + AvatarModel::fullName(gender, animations[i]);
                    return false;
                }
                // Half the duration is an integer division: a movement of 25 frames is advanced by
                // 12.
                advance(armature, row == 0 ? 0 : MotionLibrary::duration(animations[i]) / 2);
                drawPanel(sheet, armature, x, y, 0.95f);
            }
        }
        save(sheet, out + "avatar_" + gender + ".png", count);
    }
    return true;
}

// Dressed avatars: the default user's outfit on the girl, another on the boy, standing and waving.
void drawDressedAvatars(const std::string& out, int& count) {
    const std::vector<std::pair<std::string, std::vector<int>>> outfits = {{"girl", {103, 204, 302, 505, 601, 701}},
                                                                           {"boy", {110, 401, 506, 604, 801}}};
    // Four columns hold two outfits times two animations; another outfit or animation needs a
    // wider sheet.
    engine::Image dressed(int(kPanelW * 4), int(kPanelH));
    int column = 0;
    for (const auto& [gender, pids] : outfits) {
        for (const char* animation : {"standby", "wave"}) {
            const float x = kPanelW * float(column++);
            // The column was already incremented on the line above, so the first panel counts as 1
            // and is light. Standing panels come out light and waving ones dark.
            panelBackground(dressed, x, 0, column % 2 == 0);
            engine::Armature* armature = avatar(gender, animation);
            if (!armature) continue;
            for (int pid : pids) wear(armature, "AnimatonData/skindata/" + std::to_string(pid));
            advance(armature, std::string(animation) == "wave" ? 14 : 0);
            drawPanel(dressed, armature, x, 0, 0.95f);
        }
    }
    save(dressed, out + "avatar_dressed.png", count);
}

// A few dress atlases, drawn whole as the engine loads their pictures.
void drawAtlases(const std::string& work, const std::string& out, int& count) {
    for (int pid : {103, 204, 401, 701}) {
        const std::string folder = work + "AnimatonData/skindata/" + std::to_string(pid) + "/";
        engine::Image atlas;
        // This copy only supplies the sheet's size and shows that the file can be read; the pixels
        // drawn come from the sprite below.
        if (!atlas.loadPNG(folder + "item.png")) continue;
        engine::Image sheet(atlas.width() + 20, atlas.height() + 20);
        engine::CairoRenderer renderer(sheet, 1, 1, float(sheet.height()));
        renderer.clear(engine::Color4B(230, 234, 240, 255));
        engine::Sprite* picture = engine::Sprite::create(folder + "item.png");
        if (picture) {
            // Anchoring at the lower left corner lets the offset of 10 act as an even margin,
            // matching the 20 added to the sheet's width and height.
            picture->setAnchorPoint(engine::Vec2(0, 0));
            picture->visit(renderer, engine::makeAffine(1, 0, 0, 1, 10, 10));
        }
        save(sheet, out + "atlas_" + std::to_string(pid) + ".png", count);
    }
}

// Every layout as its loader builds it, on the design area (tiles at twice their size).
void drawLayouts(const std::string& out, int& count) {
    for (const LayoutNeed& layout : SceneNeeds::layouts()) {
        engine::Node* node = engine::LayoutLoader::createNode(layout.file);
        if (!node) continue;
        const bool tile = layout.file.find("DressIcon") != std::string::npos;
        const engine::Size size = node->getContentSize();
        const float scale = tile ? 2 : 1;
        // A tile's sheet follows its size: 170 x 200 at double scale with margins gives 360 x 420.
        // Other layouts get the full 720 x 1280 area and are centred on it, so one of 600 x 800
        // starts at (60, 240).
        const int w = int(tile ? size.width * scale + 20 : 720), h = int(tile ? size.height * scale + 20 : 1280);
        engine::Image sheet(w, h);
        engine::CairoRenderer renderer(sheet, 1, 1, float(h));
        renderer.clear(engine::Color4B(60, 60, 70, 255));
        const float x = tile ? 10 : (720 - size.width) / 2, y = tile ? 10 : (1280 - size.height) / 2;
        node->visit(renderer, engine::makeAffine(scale, 0, 0, scale, x, y));
        // "csb/ZoneScene/ZoneScene.csb" becomes "layout_ZoneScene.png".
        const std::string name = layout.file.substr(layout.file.rfind('/') + 1);
        save(sheet, out + "layout_" + name.substr(0, name.rfind('.')) + ".png", count);
    }
}

// The zone layout filled with the server's catalogue.
void drawFilledZone(const std::string& root, const std::string& out, int& count) {
    engine::Node* zone = filledZone(root + "server/");
    if (!zone) return;
    engine::Image sheet(720, 1280);
    engine::CairoRenderer renderer(sheet, 1, 1, 1280);
    zone->visit(renderer, engine::AffineTransform::IDENTITY);
    save(sheet, out + "zone_filled.png", count);
}

}  // namespace

// Draws all previews into `outDir` and answers how many were saved. Failure is told by `error`,
// not by the count: when an export has no armature, the sheets saved before it are still counted.
// After a full run `error` is empty, since the last successful unpack cleared it.
int PreviewMaker::draw(const std::string& contentDir, const std::string& outDir, std::string& error) {
    const std::string root = contentDir.empty() || contentDir.back() == '/' ? contentDir : contentDir + "/";
    const std::string out = outDir.empty() || outDir.back() == '/' ? outDir : outDir + "/";
    const std::string work = out + "unpacked/";
    // The trailing slash is cut off because the call takes a folder name.
    if (!FileTree::makeFolders(out.substr(0, out.size() - 1))) {
        error = out + ": cannot be made";
        return 0;
    }
    if (!unpackContent(root, work, error)) return 0;
    // This replaces the search paths of the shared FileUtils, and must come before the first
    // armature or layout is loaded by relative path.
    engine::FileUtils::getInstance()->setSearchPaths({root + "app/", work});

    int count = 0;
    if (!drawAvatarSheets(out, count, error)) return count;
    drawDressedAvatars(out, count);
    drawAtlases(work, out, count);
    drawLayouts(out, count);
    drawFilledZone(root, out, count);
    // Releases the autoreleased nodes that the drawing steps created and held only by raw pointer.
    engine::AutoreleasePool::getInstance()->clear();
    return count;
}

}  // namespace content
