#pragma once

#include <string>

#include "src/common/IDSSingleton.h"
#include "src/resource/ResourceTable.h"

// The records of the dresses' animation packages (table "AnimationData", key "ID" = the dress
// id). A package is a zip archive unpacked into "AnimatonData/skindata/", where it makes the
// folder named after the key; its version text is the archive's MD5 digest. Engine thread only.
class DataBase : public ResourceTable, public IDSSingleton<DataBase> {
public:
    // Never null; lives for the process.
    using IDSSingleton<DataBase>::GetInstance;

private:
    friend class IDSSingleton<DataBase>;
    DataBase();
    // An avatar waits for its packages: they go before the pictures of a catalogue.
    int defaultPriority() const override;
    std::string storagePathFor(const std::string& writable, const std::string& key,
                               const std::string& url) const override;
    bool isPresent(const std::string& storagePath) const override;
    std::string jobName(const std::string& key, const std::string& storagePath) const override;
    std::string finishDownload(const std::string& key, const std::string& storagePath) override;
};
