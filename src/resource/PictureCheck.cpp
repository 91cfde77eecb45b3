#include "src/resource/PictureCheck.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/render/Image.h"

bool PictureCheck::isPicture(const std::string& path) {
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

bool PictureCheck::hasPictureName(const std::string& fileName) {
    size_t dot = fileName.rfind('.');
    if (dot == std::string::npos) return false;
    std::string extension = fileName.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == "png" || extension == "jpg" || extension == "jpeg";
}

bool PictureCheck::isUsableDownload(const std::string& path, const std::string& fileName) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if (info.st_size == 0) {
        engine::log("downloaded file %s is empty", path.c_str());
        return false;
    }
    if (hasPictureName(fileName) && !isPicture(path)) {
        engine::log("downloaded file %s is not a PNG or JPEG picture", path.c_str());
        return false;
    }
    return true;
}
