#include "src/resource/PngDataBase.h"

#include <cstdio>
#include <cstring>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/Image.h"

namespace {

std::string afterLastSlash(const std::string& text) {
    size_t slash = text.rfind('/');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

// Whether the file is a PNG picture that decodes (its chunk checksums catch bytes changed on the
// way) or begins like a JPEG one. An empty body or an error page that a server sent with a
// success status is neither.
bool isPicture(const std::string& path) {
    unsigned char head[8] = {};
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    size_t n = std::fread(head, 1, sizeof(head), file);
    std::fclose(file);
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    static const unsigned char kJpeg[3] = {0xff, 0xd8, 0xff};
    if (n >= sizeof(kPng) && std::memcmp(head, kPng, sizeof(kPng)) == 0) return engine::Image().loadPNG(path);
    return n >= sizeof(kJpeg) && std::memcmp(head, kJpeg, sizeof(kJpeg)) == 0;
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
    if (!isPicture(storagePath)) {
        // A failed download: nothing stays under the picture's name, and the row stays due.
        engine::log("downloaded file %s is not a PNG or JPEG picture", storagePath.c_str());
        std::remove(storagePath.c_str());
        return std::string();
    }
    updataDataBase("isLatest", "0", key);
    return storagePath;
}
