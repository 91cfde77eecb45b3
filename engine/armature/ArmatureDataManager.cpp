/*
 * Keeps parsed armature exports in two maps that share ownership of the same ExportData: one keyed
 * by full path, one by armature name. Registering resolves the path, parses the file once, indexes
 * its armature names and then hands its atlases to the sprite frame cache. Lookups go from an
 * armature name to its export and scan that export's lists. The raw pointers they return point
 * into the export, so they stay valid only while a map or a caller's shared_ptr still holds it.
 */
#include "engine/armature/ArmatureDataManager.h"

#include "engine/armature/ExportParser.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/SpriteFrameCache.h"

namespace engine {

namespace {

ArmatureDataManager* s_instance = nullptr;

// Keeps the trailing slash so a file name can be appended directly: "data/hero/hero.json" gives
// "data/hero/", and a bare "hero.json" gives "".
std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A dot before the last slash belongs to a folder, not to an extension: "v1.2/hero" comes back
// whole, "v1.2/hero.png" becomes "v1.2/hero".
std::string stemOf(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
    return path.substr(0, dot);
}

}  // namespace

ArmatureDataManager* ArmatureDataManager::getInstance() {
    if (!s_instance) s_instance = new ArmatureDataManager();
    return s_instance;
}

void ArmatureDataManager::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

bool ArmatureDataManager::addArmatureFileInfo(const std::string& configFilePath) {
    return addArmatureFileInfo("", "", configFilePath);
}

bool ArmatureDataManager::addArmatureFileInfo(const std::string& imagePath, const std::string& plistPath,
                                              const std::string& configFilePath) {
    FileUtils* files = FileUtils::getInstance();
    // The resolved path is the map key, so different spellings that resolve to one file share one
    // entry.
    const std::string fullPath = configFilePath.empty() ? std::string() : files->fullPathForFilename(configFilePath);
    if (fullPath.empty() || !files->isFileExist(fullPath)) {
        log("ArmatureDataManager: cannot load armature export %s: file not found", configFilePath.c_str());
        return false;
    }
    auto known = _files.find(fullPath);
    if (known != _files.end()) {
        // The atlases are visited even though the export is known, since this call may name
        // another plist and image pair.
        loadAtlases(*known->second, fullPath, imagePath, plistPath);
        return true;
    }
    Result<ExportData> parsed = ExportParser::parse(files->getStringFromFile(fullPath));
    if (!parsed) {
        log("ArmatureDataManager: cannot load armature export %s: %s", configFilePath.c_str(), parsed.error().c_str());
        return false;
    }
    // Both maps must hold this same pointer, because removal recognises an export's armatures by
    // comparing pointers.
    auto data = std::make_shared<const ExportData>(std::move(parsed).value());
    _files[fullPath] = data;
    for (const ArmatureData& a : data->armatures) {
        if (!_armatures.emplace(a.name, data).second)
            log("ArmatureDataManager: armature %s of %s is already registered by another export; the first stays",
                a.name.c_str(), configFilePath.c_str());
    }
    loadAtlases(*data, fullPath, imagePath, plistPath);
    return true;
}

void ArmatureDataManager::loadAtlases(const ExportData& data, const std::string& exportFullPath,
                                      const std::string& imagePath, const std::string& plistPath) const {
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    // Giving only one of the two paths counts as giving none, and the export's own list is used.
    if (!imagePath.empty() && !plistPath.empty()) {
        if (!frames->isSpriteFramesWithFileLoaded(plistPath)) frames->addSpriteFramesWithFile(plistPath, imagePath);
        return;
    }
    // The export names its own atlases, relative to its folder.
    const std::string folder = folderOf(exportFullPath);
    FileUtils* files = FileUtils::getInstance();
    for (size_t i = 0; i < data.atlasFiles.size(); ++i) {
        const std::string stem = stemOf(data.atlasFiles[i]);
        const std::string plist = folder + stem + ".plist";
        // Images pair with atlas files by position. With files "a.plist", "b.plist" and the single
        // image "a.png", the second atlas falls back to "b.png".
        const std::string image = folder + (i < data.atlasImages.size() ? data.atlasImages[i] : stem + ".png");
        // A missing plist skips just that atlas; the export stays registered and the remaining
        // atlases still load.
        if (!files->isFileExist(plist)) {
            log("ArmatureDataManager: atlas %s of %s not found", plist.c_str(), exportFullPath.c_str());
            continue;
        }
        if (!frames->isSpriteFramesWithFileLoaded(plist)) frames->addSpriteFramesWithFile(plist, image);
    }
}

void ArmatureDataManager::removeArmatureFileInfo(const std::string& configFilePath) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(configFilePath);
    auto it = _files.find(fullPath);
    if (it == _files.end()) return;
    // The names go first because the comparison needs the entry that the last line erases. A name
    // won by another export holds a different pointer and survives.
    for (auto a = _armatures.begin(); a != _armatures.end();) {
        if (a->second == it->second)
            a = _armatures.erase(a);
        else
            ++a;
    }
    _files.erase(it);
}

bool ArmatureDataManager::isArmatureFileLoaded(const std::string& configFilePath) const {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(configFilePath);
    return !fullPath.empty() && _files.count(fullPath) > 0;
}

std::shared_ptr<const ExportData> ArmatureDataManager::getExportOf(const std::string& name) const {
    auto it = _armatures.find(name);
    return it == _armatures.end() ? nullptr : it->second;
}

const ArmatureData* ArmatureDataManager::getArmatureData(const std::string& name) const {
    auto file = getExportOf(name);
    if (!file) return nullptr;
    for (const ArmatureData& a : file->armatures)
        if (a.name == name) return &a;
    return nullptr;
}

// Animations are reached through the armature of the same name, so one whose name matches no
// registered armature is not found.
const AnimationData* ArmatureDataManager::getAnimationData(const std::string& name) const {
    auto file = getExportOf(name);
    if (!file) return nullptr;
    for (const AnimationData& a : file->animations)
        if (a.name == name) return &a;
    return nullptr;
}

const TextureData* ArmatureDataManager::getTextureData(const std::string& name, const ExportData* preferred) const {
    if (preferred)
        for (const TextureData& t : preferred->textures)
            if (t.name == name) return &t;
    // The fallback walks the exports in order of full path, not of registration, so for a repeated
    // texture name the lowest path wins.
    for (const auto& file : _files)
        for (const TextureData& t : file.second->textures)
            if (t.name == name) return &t;
    return nullptr;
}

}  // namespace engine
