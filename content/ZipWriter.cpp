/*
 * Collects entries in memory and compresses them into a file only on write, which leaves the list
 * as it is and so can be repeated.
 */
#include "content/ZipWriter.h"

#include <minizip/zip.h>

#include <cstdio>
#include <memory>

namespace content {

namespace {

struct ZipCloser {
    void operator()(void* zip) const { zipClose(zip, nullptr); }
};

}  // namespace

ZipWriter& ZipWriter::add(const std::string& name, const std::string& bytes) {
    _entries.emplace_back(name, bytes);
    return *this;
}

bool ZipWriter::write(const std::string& path) const {
    std::remove(path.c_str());
    zipFile raw = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    if (!raw) return false;
    std::unique_ptr<void, ZipCloser> zip(raw);
    for (const auto& [name, bytes] : _entries) {
        zip_fileinfo info = {};
        if (zipOpenNewFileInZip(raw, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION) != ZIP_OK)
            return false;
        if (!bytes.empty() && zipWriteInFileInZip(raw, bytes.data(), unsigned(bytes.size())) != ZIP_OK) return false;
        if (zipCloseFileInZip(raw) != ZIP_OK) return false;
    }
    // The archive's directory is written on closing, so this result counts too. Releasing first
    // keeps the deleter from closing the handle a second time.
    return zipClose(zip.release(), nullptr) == ZIP_OK;
}

}  // namespace content
