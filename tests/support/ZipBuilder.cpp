/*
 * Collects entries in memory and writes them to an archive in one go, next to small file helpers
 * for preparing and checking what tests put on disk. The adding methods return the builder so that
 * calls can be chained; nothing touches the disk before write, which is const and can be repeated
 * for another path.
 */
#include "tests/support/ZipBuilder.h"

#include <minizip/zip.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>

ZipBuilder& ZipBuilder::file(const std::string& name, const std::string& contents) {
    _entries.push_back({name, contents});
    return *this;
}

ZipBuilder& ZipBuilder::directory(const std::string& name) {
    _entries.push_back({name, std::string()});
    return *this;
}

ZipBuilder& ZipBuilder::symlink(const std::string& name, const std::string& target) {
    // The Unix mode sits in the high half of the external attributes.
    _entries.push_back({name, target, static_cast<unsigned long>(S_IFLNK | 0777) << 16, true});
    return *this;
}

bool ZipBuilder::write(const std::string& path) const {
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    bool ok = true;
    for (const Entry& entry : _entries) {
        zip_fileinfo info = {};
        info.external_fa = entry.externalAttributes;
        // "Made by" Unix (3), so that readers take the external attributes as a Unix mode.
        ok = ok && zipOpenNewFileInZip4(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                        Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                        nullptr, 0, entry.madeOnUnix ? (3u << 8) | 20u : 0u, 0) == ZIP_OK;
        // Directories and empty files have no bytes to write; opening and closing the entry is
        // enough.
        if (ok && !entry.contents.empty())
            ok =
                zipWriteInFileInZip(zip, entry.contents.data(), static_cast<unsigned>(entry.contents.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    // zipClose stands first so that it runs, and frees the handle, even after an entry failed.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

bool writeFile(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary);
    out << contents;
    return static_cast<bool>(out);
}

// A file that cannot be opened reads as "", just like an empty one; pathExists tells them apart.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// lstat looks at the link itself, so a dangling symbolic link exists here, while isDirectory
// follows links to their target.
bool pathExists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string noise(size_t length, unsigned seed) {
    std::string bytes(length, '\0');
    unsigned state = seed * 2654435761u + 1;
    for (char& c : bytes) {
        state = state * 1103515245u + 12345u;
        // Takes bits 16 to 23, as the low bits of such a generator repeat after short cycles. Seed
        // 0 starts with the byte 0xC6.
        c = static_cast<char>(state >> 16);
    }
    return bytes;
}
