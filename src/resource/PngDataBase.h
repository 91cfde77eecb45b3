#pragma once

#include <string>

#include "src/common/IDSSingleton.h"
#include "src/resource/ResourceTable.h"

// The records of single pictures such as the dress-type icons (table "XmlData", key "Name").
// A picture is stored under "ui/icon/" as downloaded; its version text is compared for
// equality only. A download counts only when the file begins with a PNG or JPEG signature.
// Engine thread only.
class PngDataBase : public ResourceTable, public IDSSingleton<PngDataBase> {
public:
    // Never null; lives for the process.
    using IDSSingleton<PngDataBase>::GetInstance;

private:
    friend class IDSSingleton<PngDataBase>;
    PngDataBase();
    std::string storagePathFor(const std::string& writable, const std::string& key,
                               const std::string& url) const override;
    bool isPresent(const std::string& storagePath) const override;
    std::string jobName(const std::string& key, const std::string& storagePath) const override;
    std::string finishDownload(const std::string& key, const std::string& storagePath) override;
};
