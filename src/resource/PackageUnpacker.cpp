#include "src/resource/PackageUnpacker.h"

#include <unistd.h>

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

// Reads the current entry's name; false when it cannot be read or may not be joined to the
// storage folder.
bool readEntryName(unzFile zip, std::string& name) {
    unz_file_info info;
    char buffer[PackageUnpacker::kNameBufferSize];
    if (unzGetCurrentFileInfo(zip, &info, buffer, sizeof(buffer), nullptr, 0, nullptr, 0) != UNZ_OK) return false;
    // minizip truncates a long name silently; a truncated name would name another file.
    if (info.size_filename >= sizeof(buffer)) return false;
    buffer[info.size_filename] = '\0';
    name = buffer;
    return PackageUnpacker::isSafeEntryName(name);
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

bool copyEntry(unzFile zip, const std::string& name, const std::string& fullPath, std::vector<char>& buffer) {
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
    for (;;) {
        int read = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (read < 0) {
            engine::log("can not read zip file %s, error code is %d", name.c_str(), read);
            return false;
        }
        if (read == 0) break;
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

bool unpackEntry(unzFile zip, const std::string& storagePath, std::vector<char>& buffer) {
    std::string name;
    if (!readEntryName(zip, name)) {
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
    return createParentFolders(storagePath, name) && copyEntry(zip, name, fullPath, buffer);
}

}  // namespace

bool PackageUnpacker::isSafeEntryName(const std::string& name) {
    if (!name.empty() && name.front() == '/') return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        if (slash == std::string::npos) slash = name.size();
        if (name.compare(start, slash - start, "..") == 0) return false;
        start = slash + 1;
    }
    return true;
}

bool PackageUnpacker::unpack(const std::string& archivePath, const std::string& storagePath) {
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
        if (!unpackEntry(zip.get(), storagePath, buffer)) return false;
        if (i + 1 < global.number_entry && unzGoToNextFile(zip.get()) != UNZ_OK) {
            engine::log("can not read next file");
            return false;
        }
    }
    engine::log("end uncompressing");
    return true;
}
