/*
 * Supplies ResourceTable's steps for single pictures: the URL's last part becomes the file name,
 * and finishDownload decides whether a fetched file counts, its return value becoming the answer
 * endFetch passes on.
 */
#include "src/resource/PngDataBase.h"

#include <cstdio>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "src/resource/PictureCheck.h"

namespace {

std::string afterLastSlash(const std::string& text) {
    // "a/b.png" gives "b.png"; a text without a slash comes back whole.
    size_t slash = text.rfind('/');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

}  // namespace

PngDataBase::PngDataBase() : ResourceTable("XmlData", "Name") {}

std::string PngDataBase::storagePathFor(const std::string& writable, const std::string&, const std::string& url) const {
    return writable + "/ui/icon/" + afterLastSlash(url);
}

bool PngDataBase::isPresent(const std::string& storagePath) const {
    return engine::FileUtils::getInstance()->isFileExist(storagePath);
}

std::string PngDataBase::jobName(const std::string&, const std::string& storagePath) const {
    return afterLastSlash(storagePath);
}

std::string PngDataBase::finishDownload(const std::string& key, const std::string& storagePath) {
    if (!PictureCheck::isPicture(storagePath)) {
        // A failed download: nothing stays under the picture's name, and the row stays due.
        engine::log("downloaded file %s is not a PNG or JPEG picture", storagePath.c_str());
        std::remove(storagePath.c_str());
        return std::string();
    }
    // "0" marks the copy current, so downLoadRes can answer from disk next time; endFetch commits
    // this write before it calls the waiters.
    updataDataBase("isLatest", "0", key);
    return storagePath;
}
