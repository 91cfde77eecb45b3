#pragma once

#include <string>

// Unpacks a zip archive entry by entry into a storage folder (which ends in "/"). Each failing
// step logs its line and ends the unpack; files already written stay on disk. An entry whose
// name does not fit the name buffer, is absolute, or has a ".." component fails the unpack
// before anything of it is written, so nothing lands outside the storage folder.
class PackageUnpacker {
public:
    static constexpr size_t kNameBufferSize = 512;
    static constexpr size_t kCopyBufferSize = 8192;

    static bool unpack(const std::string& archivePath, const std::string& storagePath);

    // Whether an entry name may be joined to the storage folder.
    static bool isSafeEntryName(const std::string& name);
};
