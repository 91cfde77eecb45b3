#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/armature/ExportData.h"

namespace engine {

// Registered armature exports, shared read-only by every armature. Engine thread only.
class ArmatureDataManager {
public:
    static ArmatureDataManager* getInstance();
    // Forgets every export (armatures alive keep their data). Tests call it between cases.
    static void destroyInstance();

    // Registers the export at `configFilePath` (relative through the file search, or full) and
    // loads its atlas: `plistPath` with `imagePath` when both are given, otherwise each
    // `config_file_path` entry of the export (relative to its folder) with its image
    // (`config_png_path`, else the entry with ".png"). An export already registered is not read
    // again. A missing, non-JSON or malformed export logs one line naming the file and the
    // member and registers nothing; answers whether the export is registered.
    bool addArmatureFileInfo(const std::string& imagePath, const std::string& plistPath,
                             const std::string& configFilePath);
    bool addArmatureFileInfo(const std::string& configFilePath);
    // Forgets the export's armatures (atlas frames stay in the sprite frame cache).
    void removeArmatureFileInfo(const std::string& configFilePath);
    bool isArmatureFileLoaded(const std::string& configFilePath) const;

    // Null when unknown. The first export registering a name wins.
    const ArmatureData* getArmatureData(const std::string& name) const;
    const AnimationData* getAnimationData(const std::string& name) const;
    // Texture entry by image name without extension; `preferred` (may be null) is looked in first.
    const TextureData* getTextureData(const std::string& name, const ExportData* preferred = nullptr) const;
    // The loaded file that holds armature `name`; null when unknown.
    std::shared_ptr<const ExportData> getExportOf(const std::string& name) const;

private:
    ArmatureDataManager() = default;
    void loadAtlases(const ExportData& data, const std::string& exportFullPath, const std::string& imagePath,
                     const std::string& plistPath) const;

    std::map<std::string, std::shared_ptr<const ExportData>> _files;      // full path -> data
    std::map<std::string, std::shared_ptr<const ExportData>> _armatures;  // armature name -> its file
};

}  // namespace engine
