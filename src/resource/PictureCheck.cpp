/*
 * Decides whether a file on disk counts as a finished download, from its size, its leading bytes
 * and, for a PNG, a full decode. The file name selects how strict the check is: without a picture
 * extension, a non-empty regular file is enough. A picture already in place takes a shortcut that
 * compares both ends of a PNG, and falls back to the download check when they do not match.
 * Nothing is kept between calls.
 */
#include "src/resource/PictureCheck.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/render/Image.h"

namespace {

const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
const unsigned char kJpeg[3] = {0xff, 0xd8, 0xff};
// An empty IEND chunk: length 0, type, CRC.
const unsigned char kPngEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};

// The file's first eight and last twelve bytes (fewer when it is shorter).
bool readEnds(const std::string& path, unsigned char (&head)[8], size_t& headBytes, unsigned char (&tail)[12],
              size_t& tailBytes) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    headBytes = std::fread(head, 1, sizeof(head), file);
    tailBytes = 0;
    // In a file shorter than 12 bytes this seek fails and tailBytes stays 0, which sends
    // isUsablePresent to the full check.
    if (std::fseek(file, -static_cast<long>(sizeof(tail)), SEEK_END) == 0)
        tailBytes = std::fread(tail, 1, sizeof(tail), file);
    std::fclose(file);
    return true;
}

}  // namespace

bool PictureCheck::isPicture(const std::string& path) {
    unsigned char head[8] = {};
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    size_t n = std::fread(head, 1, sizeof(head), file);
    std::fclose(file);
    // Once the PNG signature matches, the decoder's answer is final; the JPEG test below compares
    // three bytes and decodes nothing.
    if (n >= sizeof(kPng) && std::memcmp(head, kPng, sizeof(kPng)) == 0) return engine::Image().loadPNG(path);
    return n >= sizeof(kJpeg) && std::memcmp(head, kJpeg, sizeof(kJpeg)) == 0;
}

bool PictureCheck::hasPictureName(const std::string& fileName) {
    size_t dot = fileName.rfind('.');
    if (dot == std::string::npos) return false;
    std::string extension = fileName.substr(dot + 1);
    // tolower needs a value in the unsigned char range, so a negative char is converted first;
    // "a.b.PNG" yields "png".
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == "png" || extension == "jpg" || extension == "jpeg";
}

bool PictureCheck::isUsableDownload(const std::string& path, const std::string& fileName) {
    struct stat info;
    // A missing path or a folder is refused without a log line.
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

bool PictureCheck::isUsablePresent(const std::string& path, const std::string& fileName) {
    if (!hasPictureName(fileName)) return isUsableDownload(path, fileName);
    unsigned char head[8] = {}, tail[12] = {};
    size_t headBytes = 0, tailBytes = 0;
    // A PNG that begins and ends as one was decoded when it arrived; anything else (a PNG with
    // bytes after its end, a cut-off one, not a PNG) gets the whole check.
    if (readEnds(path, head, headBytes, tail, tailBytes) && headBytes == sizeof(kPng) &&
        std::memcmp(head, kPng, sizeof(kPng)) == 0 && tailBytes == sizeof(kPngEnd) &&
        std::memcmp(tail, kPngEnd, sizeof(kPngEnd)) == 0)
        return true;
    return isUsableDownload(path, fileName);
}
