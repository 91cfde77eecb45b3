/*
 * Describes the resource table "AnimationData", whose rows are found by "ID" and whose resources
 * are stored as directories. The overrides supply where a resource lives, how to tell that it is
 * there and what its job is called, and finishDownload checks a downloaded archive against the
 * digest recorded in its row.
 */
#include "src/resource/DataBase.h"

#include "engine/base/FileUtils.h"
#include "engine/platform/PlatformLog.h"
#include "src/net/MD5.h"
#include "src/resource/DataManager.h"

DataBase::DataBase() : ResourceTable("AnimationData", "ID") {}

int DataBase::defaultPriority() const { return DataManager::kFront; }

std::string DataBase::storagePathFor(const std::string& writable, const std::string& key, const std::string&) const {
    return writable + "/AnimatonData/skindata/" + key;
}

bool DataBase::isPresent(const std::string& storagePath) const {
    // Looks for the directory alone; its contents are not examined.
    return engine::FileUtils::getInstance()->isDirectoryExist(storagePath);
}

std::string DataBase::jobName(const std::string& key, const std::string&) const { return "ID" + key; }

std::string DataBase::finishDownload(const std::string& key, const std::string&) {
    std::string storagePath = selectDateBase("storagePath", key);
    std::string url = selectDateBase("resURL", key);
    // With a storagePath of "/w/skindata/7" and a resURL ending in "/7.zip", the folder is
    // "/w/skindata", the name "/7.zip" and the archive "/w/skindata/7.zip".
    size_t folderEnd = storagePath.rfind('/');
    size_t nameStart = url.rfind('/');
    std::string folder = folderEnd == std::string::npos ? std::string() : storagePath.substr(0, folderEnd);
    // The archive's name with its leading "/": the job saved it in the folder under that name.
    std::string fileName = nameStart == std::string::npos ? std::string() : url.substr(nameStart);
    std::string archive = folder + fileName;
    std::string archiveMd5 = MD5::fileMd5(archive.c_str());
    std::string recordedMd5 = selectDateBase("MD5", key);
    engine::platformLog(engine::LOG_INFO, "NATIVE", "zipfileMd5 = %s", archiveMd5.c_str());
    engine::platformLog(engine::LOG_INFO, "NATIVE", "basedataMd5 = %s", recordedMd5.c_str());
    // An unreadable archive digests to "", which must not pass for an empty recorded version.
    bool current = !archiveMd5.empty() && archiveMd5 == recordedMd5 && fileName.size() > 1 && !folder.empty();
    // The row changes only after a match; on a mismatch it stays as it was and the caller gets an
    // empty string.
    if (current) updataDataBase("isLatest", "0", key);
    DataManager::deleteRes(archive);
    return current ? storagePath : std::string();
}
