/*
 * Walks the archive's directory and unpacks each entry into the caller's map. A failure sets the
 * error and returns at once, leaving the entries read so far in the map. The map is not cleared
 * first, and a repeated name replaces the earlier bytes.
 */
#include "content/ZipReader.h"

#include <minizip/unzip.h>

#include <memory>
#include <vector>

namespace content {

namespace {

struct Closer {
    void operator()(void* zip) const { unzClose(zip); }
};

}  // namespace

bool ZipReader::read(const std::string& path, std::map<std::string, std::string>& entries, std::string& error) {
    std::unique_ptr<void, Closer> zip(unzOpen(path.c_str()));
    if (!zip) {
        error = "not a zip archive";
        return false;
    }
    for (int status = unzGoToFirstFile(zip.get()); status == UNZ_OK; status = unzGoToNextFile(zip.get())) {
        unz_file_info info;
        char name[1024];
        if (unzGetCurrentFileInfo(zip.get(), &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
            error = "unreadable entry";
            return false;
        }
        // Checked before the buffer is allocated, so a huge declared size costs no memory.
        if (info.uncompressed_size > kMaxEntryBytes) {
            error = std::string("entry ") + name + " is larger than " + std::to_string(kMaxEntryBytes) + " bytes";
            return false;
        }
        std::string bytes(info.uncompressed_size, '\0');
        if (unzOpenCurrentFile(zip.get()) != UNZ_OK) {
            error = std::string("entry ") + name + " cannot be opened";
            return false;
        }
        const int got = bytes.empty() ? 0 : unzReadCurrentFile(zip.get(), bytes.data(), unsigned(bytes.size()));
        // minizip reports a checksum mismatch on close, not on read, so an entry needs both the
        // full length and a good close.
        const bool crcOk = unzCloseCurrentFile(zip.get()) == UNZ_OK;
        if (got != int(bytes.size()) || !crcOk) {
            error = std::string("entry ") + name + " is damaged";
            return false;
        }
        entries[name] = std::move(bytes);
    }
    return true;
}

}  // namespace content
