/*
 * Dresses an avatar armature with items read from item folders, and undresses it by body-part
 * type. An item's skin.xml must have been loaded before it is put on. Putting it on first clears
 * the type's bones, then brings the atlas and armature exports into the engine's caches, and then
 * hangs the pictures and item armatures on the avatar's bones. The loaded descriptions, the bone
 * table and the results of the file checks are shared by these steps and kept per item folder
 * until the item is forgotten. Animation configurations have a separate cache by path.
 */
#include "src/avatar/MKItemDataManager.h"

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/armature/Bone.h"
#include "engine/armature/Skin.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "src/animation/AnimationConfigData.h"
#include "src/animation/DecimalText.h"
#include "src/avatar/BoneTag.h"
#include "src/avatar/DressType.h"
#include "src/avatar/ItemXmlReader.h"
#include "src/resource/DataBase.h"
#include "src/resource/MKResourceExists.h"

namespace MKItemData {

namespace {

// Items of these types can hang whole armatures on the avatar's bones. The list differs from the
// families in the constructor, which have "body_1" and lack "interface_face".
const char* const kInterfaceTypes[] = {"interface_face", "interface_back", "interface_chest", "interface_righthand",
                                       "interface_lefthand"};

// The frame-cache name of a picture of the item folder `itemPath` (see the class comment).
std::string itemFrameName(const std::string& itemPath, const std::string& pngName) { return itemPath + "/" + pngName; }

// A resolved path that names an existing file; "" otherwise. Absolute paths resolve without a
// check, and a downloaded package's files are absolute.
std::string existingFile(const std::string& path) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::string full = files->fullPathForFilename(path);
    return !full.empty() && files->isFileExist(full) ? full : std::string();
}

// Only the last dot counts: "arm.left.png" gives "arm.left", and a name without a dot comes back
// unchanged.
std::string withoutLastExtension(const std::string& name) {
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// A picture installed from an item pivots where the avatar's export says the picture of that
// name pivots (the engine looks up the cache name, which carries the item folder).
void anchorAsExportSays(engine::Skin* skin, const std::string& pngName, engine::Armature* armature) {
    engine::ArmatureDataManager* data = engine::ArmatureDataManager::getInstance();
    // Held in a local for the whole function, so the export stays alive while its texture data is
    // read.
    std::shared_ptr<const engine::ExportData> source = data->getExportOf(armature->getName());
    const engine::TextureData* tex = data->getTextureData(withoutLastExtension(pngName), source.get());
    // A picture the export does not know keeps the anchor it already has.
    if (tex) skin->setAnchorPoint(engine::Vec2(tex->pivotX, tex->pivotY));
}

}  // namespace

MKItemDataManager::MKItemDataManager() {
    // Packages (9) and backgrounds (10) have no row, so removing by those fids does nothing.
    fidTypeNames = {{DressType::kHair, "hair"},
                    {DressType::kClothes, "clothes"},
                    {DressType::kTrousers, "trousers"},
                    {DressType::kDress, "dress"},
                    {DressType::kSocks, "socks"},
                    {DressType::kShoe, "shoe"},
                    {DressType::kRightHand, "interface_righthand"},
                    {DressType::kChest, "interface_chest"}};
    const char* const families[] = {"interface_back", "interface_chest", "interface_righthand", "interface_lefthand",
                                    "body_1"};
    // Five families with three prefixes each make the fifteen rows: "z_body_1" maps to 1,
    // "c_body_1" to -1 and "b_body_1" to 0.
    for (const char* family : families) {
        interfaceBoneVariants[std::string("z_") + family] = 1;
        interfaceBoneVariants[std::string("c_") + family] = -1;
        interfaceBoneVariants[std::string("b_") + family] = 0;
    }
}

// Defined here, where AnimationConfigData is a complete type; the header only declares it, and the
// unique_ptr members need the full type to delete it.
MKItemDataManager::~MKItemDataManager() = default;

bool MKItemDataManager::isInterfaceType(const std::string& typeName) {
    for (const char* type : kInterfaceTypes)
        if (typeName == type) return true;
    return false;
}

// ---- bone data and items ----------------------------------------------------------------

void MKItemDataManager::loadModelBoneData(const std::string& path) {
    // Cleared before the file is looked at, so a failed load does not leave the old table in use.
    // With an empty table, the removals by type find no bones and change nothing.
    typeBones.clear();
    std::string full = existingFile(path);
    if (full.empty()) {
        engine::log("Moreka log loadModelBoneData : cann't find bone data %s", path.c_str());
        return;
    }
    auto types = ItemXmlReader::readBones(engine::FileUtils::getInstance()->getStringFromFile(full));
    if (!types) {
        engine::log("Moreka log loadModelBoneData : %s refused: %s", path.c_str(), types.error().c_str());
        return;
    }
    typeBones = std::move(*types);
}

void MKItemDataManager::addItemSkinDataFromFile(const std::string& itemPath) {
    // The first successful read wins; a changed skin.xml is read again only after forgetItem.
    if (itemSkins.count(itemPath)) return;
    const std::string file = itemPath + "/skin.xml";
    std::string full = engine::FileUtils::getInstance()->fullPathForFilename(file);
    // An empty item path makes the name "/skin.xml", which is refused even if such a file exists
    // at the root.
    if (full.empty() || full == "/skin.xml" || !engine::FileUtils::getInstance()->isFileExist(full)) {
        engine::log("Moreka log addDataFromItemID 30 : cann't find Item res");
        return;
    }
    auto item = ItemXmlReader::readSkin(engine::FileUtils::getInstance()->getStringFromFile(full));
    if (!item) {
        engine::log("Moreka log addDataFromItemID : %s refused: %s", file.c_str(), item.error().c_str());
        return;
    }
    itemSkins.emplace(itemPath, std::move(*item));
}

ItemSkinData* MKItemDataManager::getItemSkinDataFromFile(const std::string& itemPath) {
    auto it = itemSkins.find(itemPath);
    // Map entries do not move when others are added, so the pointer outlives later loads of other
    // items.
    return it == itemSkins.end() ? nullptr : &it->second;
}

void MKItemDataManager::forgetItem(const std::string& itemPath) {
    auto it = itemSkins.find(itemPath);
    // An early return leaves nothing behind in itemFiles, because its entries are made only for
    // items that are loaded.
    if (it == itemSkins.end()) return;
    const ItemSkinData& item = it->second;
    if (!item.plist.empty())
        engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(itemPath + "/" + item.plist);
    // Frames keep their texture alive; the cache's entry goes, so the next load reads the file.
    if (!item.bigPng.empty()) engine::TextureCache::getInstance()->removeTextureForKey(itemPath + "/" + item.bigPng);
    for (const PartsBoneSkin& part : item.partsBoneSkins) {
        if (part.exportjson.empty()) continue;
        // Exports are registered under their full path, so they must be removed by the same full
        // path.
        std::string full = engine::FileUtils::getInstance()->fullPathForFilename(itemPath + "/" + part.exportjson);
        if (!full.empty()) engine::ArmatureDataManager::getInstance()->removeArmatureFileInfo(full);
    }
    // Comes after the loop because `item` refers into this entry. Once itemFiles is dropped too,
    // the next dressing checks the disk again.
    itemSkins.erase(it);
    itemFiles.erase(itemPath);
}

void MKItemDataManager::notePackageFetched(const std::string& itemPath, const std::string& version) {
    const unsigned long long download = DataBase::GetInstance()->lastDownloadOf(itemPath);
    auto known = fetchedPackages.find(itemPath);
    // Both values must match. If version "3" was noted at download 7, a second note of 7 keeps the
    // item, while version "3" at download 8 forgets it. A folder's first note forgets whatever was
    // read before it.
    if (known != fetchedPackages.end() && known->second.version == version && known->second.download == download)
        return;
    forgetItem(itemPath);
    fetchedPackages[itemPath] = FetchedPackage{version, download};
}

// ---- putting on and taking off ----------------------------------------------------------

int MKItemDataManager::changeDisplayFromFile(const std::string& itemPath, engine::Armature* armature) {
    ItemSkinData* item = getItemSkinDataFromFile(itemPath);
    if (!armature || !item) {
        engine::log("id does not exist or armature is null");
        return 0;
    }
    // Removal goes by type, not by item, so a new hair takes off whichever hair was worn. It must
    // come before the new parts are attached, or it would take those off as well.
    removeSkinByType(item->type, armature);
    removeInterFaceArmatureByType(item->type, armature);
    // The atlas has to be in the frame cache before the loop below, which creates each skin by its
    // cached frame name.
    _addAnimationSpriteFromFile(itemPath);
    _addInterFaceArmatureFromFile(itemPath, armature);
    for (const PartsBoneSkin& part : item->partsBoneSkins) {
        for (const auto& [boneName, pngName] : part.boneDisplays) {
            if (boneName.empty() || pngName.empty()) continue;
            engine::Bone* bone = armature->getBone(boneName);
            // Bones the avatar lacks and frames the atlas lacks are skipped one by one; the rest
            // of the item still goes on and the result is still 1.
            if (!bone) continue;
            engine::Skin* skin = engine::Skin::createWithSpriteFrameName(itemFrameName(itemPath, pngName));
            if (!skin) continue;
            bone->addDisplay(skin, 0);
            // Set after addDisplay, so that this anchor is the last one applied to the skin.
            anchorAsExportSays(skin, pngName, armature);
        }
    }
    return 1;
}

void MKItemDataManager::removeSkinByType(const std::string& typeName, engine::Armature* armature) {
    auto type = typeBones.find(typeName);
    if (!armature || type == typeBones.end()) return;
    for (const std::string& name : type->second) {
        engine::Bone* bone = armature->getBone(name);
        if (!bone) {
            engine::log("item pBone cant find");
            continue;
        }
        // Forced, so the playing movement's keys do not bring the old picture back.
        bone->changeDisplayWithIndex(-1, true);
    }
}

engine::Armature* MKItemDataManager::findInterfaceArmature(engine::Armature* armature, const std::string& boneName) {
    if (!armature) return nullptr;
    engine::Bone* bone = armature->getBone(boneName);
    if (!bone) return nullptr;
    const int tag = boneTag(boneName);
    for (engine::Node* child : armature->getChildren()) {
        // The tag only narrows the search. A match must also be an armature whose "rootbone" is a
        // child of this very bone; the first such child is returned.
        if (child->getTag() != tag) continue;
        auto* item = dynamic_cast<engine::Armature*>(child);
        engine::Bone* root = item ? item->getBone("rootbone") : nullptr;
        if (root && root->getParentBone() == bone) return item;
    }
    return nullptr;
}

void MKItemDataManager::removeInterFaceArmatureByType(const std::string& typeName, engine::Armature* armature) {
    auto type = typeBones.find(typeName);
    if (!armature || type == typeBones.end() || !isInterfaceType(typeName)) return;
    for (const std::string& name : type->second) {
        engine::Armature* item = findInterfaceArmature(armature, name);
        if (!item) continue;
        // The bone link is cut while the item is still a child, since removeFromParent may release
        // the armature that owns "rootbone". The bone exists here, because findInterfaceArmature
        // returns null without it.
        armature->getBone(name)->removeChildBone(item->getBone("rootbone"), false);
        item->removeFromParent();
    }
}

void MKItemDataManager::removeSkinByFid(const std::string& fid, engine::Armature* armature) {
    // The fid is turned into a type name first: "4" clears the bones listed under "dress" and
    // leaves those listed only under "clothes" or "trousers".
    auto row = fidTypeNames.find(fid);
    if (row != fidTypeNames.end()) removeSkinByType(row->second, armature);
}

void MKItemDataManager::removeInterFaceArmatureFid(const std::string& fid, engine::Armature* armature) {
    auto row = fidTypeNames.find(fid);
    if (row != fidTypeNames.end()) removeInterFaceArmatureByType(row->second, armature);
}

int MKItemDataManager::_addAnimationSpriteFromFile(const std::string& itemPath) {
    ItemSkinData* item = getItemSkinDataFromFile(itemPath);
    if (!item || item->bigPng.empty() || item->plist.empty()) return 0;
    const std::string image = itemPath + "/" + item->bigPng;
    const std::string list = itemPath + "/" + item->plist;
    ItemFiles& files = itemFiles[itemPath];
    // The disk is asked once per read of the item. A missing atlas is remembered, yet reported
    // again at each call, until forgetItem drops the record.
    if (!files.atlasChecked) {
        files.atlasPresent = !existingFile(image).empty() && !existingFile(list).empty();
        files.atlasChecked = true;
    }
    if (!files.atlasPresent) {
        MKResourceExists::GetInstance()->resourceExists(MKResourceExists::ArmatureOrSprite, list);
        return 0;
    }
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    // A list that is already loaded counts as success and skips the texture setup below.
    if (frames->isSpriteFramesWithFileLoaded(list)) return 1;
    // The prefix must build the same names as itemFrameName: folder "items/7" and frame "hair.png"
    // give "items/7/hair.png" in both places.
    frames->addSpriteFramesWithPrefix(list, image, itemPath + "/");
    // The avatar is drawn scaled: mipmaps with trilinear filtering keep it smooth.
    if (engine::Texture2D* texture = engine::TextureCache::getInstance()->getTextureForKey(image)) {
        // The mipmaps must exist before the minifying filter below asks for them.
        if (!texture->hasMipmaps()) texture->generateMipmap();
        engine::Texture2D::TexParams params;
        params.minFilter = engine::Texture2D::LINEAR_MIPMAP_LINEAR;
        params.magFilter = engine::Texture2D::LINEAR;
        // Clamping keeps the smoothing at one edge of the atlas from picking up pixels of the
        // opposite edge.
        params.wrapS = engine::Texture2D::CLAMP_TO_EDGE;
        params.wrapT = engine::Texture2D::CLAMP_TO_EDGE;
        texture->setTexParameters(params);
    }
    return 1;
}

int MKItemDataManager::_addInterFaceArmatureFromFile(const std::string& itemPath, engine::Armature* armature) {
    ItemSkinData* item = getItemSkinDataFromFile(itemPath);
    if (!item || !isInterfaceType(item->type)) return 0;
    ItemFiles& files = itemFiles[itemPath];
    // Exports are registered even when `armature` is null; only the attaching below needs an
    // avatar.
    if (!files.exportsChecked) {
        for (const PartsBoneSkin& part : item->partsBoneSkins) {
            std::string full;
            if (!part.exportjson.empty()) {
                full = engine::FileUtils::getInstance()->fullPathForFilename(itemPath + "/" + part.exportjson);
                if (!full.empty() && !engine::ArmatureDataManager::getInstance()->addArmatureFileInfo("", "", full))
                    full.clear();
            }
            // One entry is pushed for each part, empty when its export is unusable, so that
            // exports[i] always belongs to partsBoneSkins[i].
            files.exports.push_back(full);
        }
        files.exportsChecked = true;
    }
    for (size_t i = 0; i < item->partsBoneSkins.size(); ++i) {
        const PartsBoneSkin& part = item->partsBoneSkins[i];
        // A position that cannot be parsed reads as 0, so the part is still attached.
        const float x = DecimalText::toFloat(part.postionx);
        const float y = DecimalText::toFloat(part.postiony);
        engine::Bone* anchor = armature ? armature->getBone(part.rootbone) : nullptr;
        if (!anchor || files.exports[i].empty()) continue;
        // The armature is looked up by the export's file name: "sword.ExportJson" must have
        // registered an armature named "sword".
        engine::Armature* itemArmature = engine::Armature::create(withoutLastExtension(part.exportjson));
        if (!itemArmature) continue;
        itemArmature->setPosition(x, y);
        itemArmature->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        itemArmature->getAnimation()->playWithIndex(0);
        engine::Bone* root = itemArmature->getBone("rootbone");
        // Without a "rootbone" the armature could not follow the avatar's bone, nor be found again
        // for removal, so it is not attached.
        if (!root) continue;
        // The item is both a child node, with the bone's draw order and tag, and a child bone.
        // findInterfaceArmature checks the tag and the bone link, so both are needed for a later
        // removal to find it.
        armature->addChild(itemArmature, anchor->getLocalZOrder(), boneTag(part.rootbone));
        anchor->addChildBone(root);
    }
    return 1;
}

// ---- animation configurations -----------------------------------------------------------

void MKItemDataManager::addAnimationConfigFromFile(const std::string& path) {
    if (animationConfigs.count(path)) return;
    if (engine::FileUtils::getInstance()->fullPathForFilename(path).empty()) {
        MKResourceExists::GetInstance()->resourceExists(MKResourceExists::AnimationConfig, path);
        return;
    }
    auto config = std::make_unique<AnimationConfigData>();
    // A configuration that fails to load is not stored, so the next call for this path tries
    // again.
    if (config->loadConfigData(path)) animationConfigs[path] = std::move(config);
}

AnimationConfigData* MKItemDataManager::getAnimationConfigDataFromFile(const std::string& path) {
    auto it = animationConfigs.find(path);
    return it == animationConfigs.end() ? nullptr : it->second.get();
}

void MKItemDataManager::removeAnimationConfigFromFile(const std::string& path) {
    auto it = animationConfigs.find(path);
    if (it == animationConfigs.end()) return;
    // The object is moved out before the entry is erased, which would otherwise destroy it.
    // Loading the path again makes a new object, while holders of the old pointer keep the retired
    // one.
    retiredConfigs.push_back(std::move(it->second));
    animationConfigs.erase(it);
}

}  // namespace MKItemData
