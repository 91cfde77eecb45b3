#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "src/avatar/ItemSkinData.h"
#include "src/common/IDSSingleton.h"

namespace engine {
class Armature;
}
class AnimationConfigData;

namespace MKItemData {

// The avatar's wardrobe store: which avatar bones make up each body-part type (bone.xml),
// the skin description of every item folder (its skin.xml, read once per path), putting an
// item on an avatar armature and taking it off, and a cache of animation configurations.
// Engine thread only.
//
// Picture names: a skin.xml's "pngName" names a frame of that item's own atlas (its "plist").
// Each item's frames are cached under the item folder followed by "/" and the frame's name,
// so two items whose atlases reuse a name ("hair.png") each show their own picture, and a
// name that the item's atlas lacks shows nothing (never another package's frame).
class MKItemDataManager : public IDSSingleton<MKItemDataManager> {
public:
    // Clears the bone data and fills it from the bone.xml at `path`. A missing, malformed or
    // incomplete file logs one line naming it and leaves the table empty.
    void loadModelBoneData(const std::string& path);

    // Loads itemPath + "/skin.xml" unless the path is known. A missing file logs
    // "Moreka log addDataFromItemID 30 : cann't find Item res"; a malformed or incomplete one a
    // line naming it. Either way nothing is stored and a later call tries again.
    void addItemSkinDataFromFile(const std::string& itemPath);
    // Null when not loaded; valid until forgetItem(itemPath).
    ItemSkinData* getItemSkinDataFromFile(const std::string& itemPath);
    // Drops what the process keeps of the item folder (its record, what its files were found
    // to be, atlas frames and texture, item armature exports), for a package whose files were
    // replaced by a new download. Armatures wearing it keep their pictures until they are
    // dressed again.
    void forgetItem(const std::string& itemPath);
    // A download of the package at `itemPath` answered with its files at `version`: the item is
    // forgotten unless it was read after this same download (DataBase::lastDownloadOf), so
    // every avatar that waited for one download wears one read of it, while a fresh download,
    // whatever its version, drops what was kept of the old files (found missing, for one).
    // Without a recorded download the version alone decides.
    void notePackageFetched(const std::string& itemPath, const std::string& version);

    // Puts the loaded item on `armature` (may be null); 1 applied, 0 not.
    int changeDisplayFromFile(const std::string& itemPath, engine::Armature* armature);
    // Clears the displays of the type's bones.
    void removeSkinByType(const std::string& typeName, engine::Armature* armature);
    // Detaches the item armatures hung on the type's bones (interface types only).
    void removeInterFaceArmatureByType(const std::string& typeName, engine::Armature* armature);
    // The same by dress type; an fid without a type name does nothing.
    void removeSkinByFid(const std::string& fid, engine::Armature* armature);
    void removeInterFaceArmatureFid(const std::string& fid, engine::Armature* armature);

    // Loads the item's atlas into the sprite frame cache (mipmapped, trilinear); 1 loaded.
    int _addAnimationSpriteFromFile(const std::string& itemPath);
    // Attaches the item's item armatures; 1 for an interface type, 0 otherwise.
    int _addInterFaceArmatureFromFile(const std::string& itemPath, engine::Armature* armature);

    // Loads and keeps the configuration at `path` unless it is known; a missing file is
    // reported to MKResourceExists (kind 2).
    void addAnimationConfigFromFile(const std::string& path);
    // Null when not loaded. Owned by the manager; it lives as long as the manager.
    AnimationConfigData* getAnimationConfigDataFromFile(const std::string& path);
    // Forgets the entry; the object is kept alive, since controllers may still point at it.
    void removeAnimationConfigFromFile(const std::string& path);

    // The item armature hung on the avatar bone `boneName` (tagged with its bone tag, its
    // "rootbone" a child bone of that bone); null when none.
    static engine::Armature* findInterfaceArmature(engine::Armature* armature, const std::string& boneName);
    // Whether `typeName` is one of the five interface types.
    static bool isInterfaceType(const std::string& typeName);

    const std::map<std::string, std::vector<std::string>>& getTypeBones() const { return typeBones; }
    const std::map<std::string, std::string>& getFidTypeNames() const { return fidTypeNames; }
    const std::map<std::string, int>& getInterfaceBoneVariants() const { return interfaceBoneVariants; }

private:
    // What an item's files were found to be, checked once per read of the item (a fresh
    // download of its package makes a new read), not on every re-dress.
    struct ItemFiles {
        bool atlasChecked = false;
        bool atlasPresent = false;
        // The full path of each part's item armature export once registered; "" when the part
        // has none that can be used.
        bool exportsChecked = false;
        std::vector<std::string> exports;
    };

    friend class IDSSingleton<MKItemDataManager>;
    MKItemDataManager();
    ~MKItemDataManager();

    // Item folder path as the caller passed it -> its skin description; grows only (but see
    // forgetItem).
    std::map<std::string, ItemSkinData> itemSkins;
    // Type name -> its bone names, from bone.xml.
    std::map<std::string, std::vector<std::string>> typeBones;
    // Path -> configuration.
    std::map<std::string, std::unique_ptr<AnimationConfigData>> animationConfigs;
    // fid -> type name: eight fixed rows.
    std::map<std::string, std::string> fidTypeNames;
    // Interface bone name -> variant value (1 "z_", -1 "c_", 0 "b_"): fifteen fixed rows.
    std::map<std::string, int> interfaceBoneVariants;
    // Item folder -> what its files were found to be; dropped with the item.
    std::map<std::string, ItemFiles> itemFiles;
    // The download an item folder was last noted at.
    struct FetchedPackage {
        std::string version;
        unsigned long long download = 0;
    };
    // Item folder -> the package download its last note named.
    std::map<std::string, FetchedPackage> fetchedPackages;
    // Configurations taken out of the cache, kept alive for the controllers that use them.
    std::vector<std::unique_ptr<AnimationConfigData>> retiredConfigs;
};

}  // namespace MKItemData
