#include "src/resource/PackageUnpacker.h"

#include <unistd.h>

#include <cstdio>
#include <vector>

#include "engine/base/Log.h"
#include "src/resource/DataManager.h"
#include "src/resource/ResourceHandles.h"

using resource_handles::UniqueFile;
using resource_handles::UniqueZip;

namespace {

// Closes the archive's current entry when the copy of one entry ends, however it ends.
class OpenEntry {
public:
    explicit OpenEntry(unzFile zip) : _zip(zip) {}
    ~OpenEntry() { close(); }
    OpenEntry(const OpenEntry&) = delete;
    OpenEntry& operator=(const OpenEntry&) = delete;
    // The result of closing: a CRC error when the entry's bytes are not what was stored.
    int close() {
        if (!_zip) return UNZ_OK;
        int result = unzCloseCurrentFile(_zip);
        _zip = nullptr;
        return result;
    }

private:
    unzFile _zip;
};

// Reads the current entry's information and name; false when they cannot be read or the name
// may not be joined to the storage folder.
bool readEntryName(unzFile zip, std::string& name, unz_file_info& info) {
    char buffer[PackageUnpacker::kNameBufferSize];
    if (unzGetCurrentFileInfo(zip, &info, buffer, sizeof(buffer), nullptr, 0, nullptr, 0) != UNZ_OK) return false;
    // minizip truncates a long name silently; a truncated name would name another file.
    if (info.size_filename >= sizeof(buffer)) return false;
    buffer[info.size_filename] = '\0';
    name = buffer;
    return PackageUnpacker::isSafeEntryName(name);
}

void logTooLarge(const std::string& name, long long limit) {
    engine::log("zip entry %s is larger than the limit of %lld bytes", name.c_str(), limit);
}

// Creates the folders of a file entry that no directory entry created.
bool createParentFolders(const std::string& storagePath, const std::string& name) {
    for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1)) {
        std::string folder = storagePath + name.substr(0, slash);
        if (access(folder.c_str(), F_OK) == 0) continue;
        if (!DataManager::createDirectory(folder.c_str())) {
            engine::log("can not create directory %s", folder.c_str());
            return false;
        }
        engine::log("create directory %s", folder.c_str());
    }
    return true;
}

bool copyEntry(unzFile zip, const std::string& name, const std::string& fullPath, std::vector<char>& buffer,
               const PackageUnpacker::Options& options) {
    if (unzOpenCurrentFile(zip) != UNZ_OK) {
        engine::log("can not open file %s", name.c_str());
        return false;
    }
    OpenEntry entry(zip);
    UniqueFile out(std::fopen(fullPath.c_str(), "wb"));
    if (!out) {
        engine::log("can not open destination file %s", fullPath.c_str());
        return false;
    }
    // What an entry says of its own size is not trusted: the bytes are counted as they come.
    long long total = 0;
    auto failAndRemove = [&] {
        out.reset();
        std::remove(fullPath.c_str());
        return false;
    };
    for (;;) {
        if (options.abort && options.abort->load()) return failAndRemove();
        int read = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (read < 0) {
            engine::log("can not read zip file %s, error code is %d", name.c_str(), read);
            return false;
        }
        if (read == 0) break;
        if (total + read > options.maxEntryBytes) {
            logTooLarge(name, options.maxEntryBytes);
            return failAndRemove();
        }
        total += read;
        if (std::fwrite(buffer.data(), 1, static_cast<size_t>(read), out.get()) != static_cast<size_t>(read)) {
            engine::log("can not write destination file %s", fullPath.c_str());
            return false;
        }
    }
    // A file whose last blocks never reached the disk is not unpacked.
    if (std::fclose(out.release()) != 0) {
        engine::log("can not write destination file %s", fullPath.c_str());
        return false;
    }
    // Damaged bytes that still inflate are caught by the entry's checksum at its close.
    int closed = entry.close();
    if (closed != UNZ_OK) {
        engine::log("can not read zip file %s, error code is %d", name.c_str(), closed);
        return false;
    }
    return true;
}

bool unpackEntry(unzFile zip, const std::string& storagePath, std::vector<char>& buffer,
                 const PackageUnpacker::Options& options) {
    std::string name;
    unz_file_info info;
    if (!readEntryName(zip, name, info)) {
        engine::log("can not read file info");
        return false;
    }
    std::string fullPath = storagePath + name;
    if (!name.empty() && name.back() == '/') {
        if (!DataManager::createDirectory(fullPath.c_str())) {
            engine::log("can not create directory %s", fullPath.c_str());
            return false;
        }
        return true;
    }
    // An entry that announces more than the limit is refused before anything of it is written.
    if (static_cast<unsigned long long>(info.uncompressed_size) >
        static_cast<unsigned long long>(options.maxEntryBytes)) {
        logTooLarge(name, options.maxEntryBytes);
        return false;
    }
    return createParentFolders(storagePath, name) && copyEntry(zip, name, fullPath, buffer, options);
}

}  // namespace

bool PackageUnpacker::isSafeEntryName(const std::string& name) {
    if (!name.empty() && name.front() == '/') return false;
    // Archives made on some systems separate folders with backslashes: such a name could climb
    // out wherever it is read that way, so it is refused rather than guessed at.
    if (name.find('\\') != std::string::npos) return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        if (slash == std::string::npos) slash = name.size();
        if (name.compare(start, slash - start, "..") == 0) return false;
        start = slash + 1;
    }
    return true;
}

bool PackageUnpacker::unpack(const std::string& archivePath, const std::string& storagePath, const Options& options) {
    UniqueZip zip(unzOpen(archivePath.c_str()));
    if (!zip) {
        engine::log("can not open downloaded zip file %s", archivePath.c_str());
        return false;
    }
    unz_global_info global;
    if (unzGetGlobalInfo(zip.get(), &global) != UNZ_OK) {
        engine::log("can not read file global info of %s", archivePath.c_str());
        return false;
    }
    engine::log("start uncompressing");
    std::vector<char> buffer(kCopyBufferSize);
    for (uLong i = 0; i < global.number_entry; ++i) {
        if (!unpackEntry(zip.get(), storagePath, buffer, options)) return false;
        if (i + 1 < global.number_entry && unzGoToNextFile(zip.get()) != UNZ_OK) {
            engine::log("can not read next file");
            return false;
        }
    }
    engine::log("end uncompressing");
    return true;
}
