#pragma once

#include <atomic>
#include <string>

// Unpacks a zip archive entry by entry into a storage folder (which ends in "/"). Each failing
// step logs its line and ends the unpack; files already written stay on disk. An entry whose
// name does not fit the name buffer, is absolute, has a ".." component or a backslash fails the
// unpack before anything of it is written, so nothing lands outside the storage folder.
class PackageUnpacker {
public:
    static constexpr size_t kNameBufferSize = 512;
    static constexpr size_t kCopyBufferSize = 8192;
    static constexpr long long kDefaultMaxEntryBytes = 64LL << 20;

    struct Options {
        // An entry that unpacks to more bytes fails the unpack; the part written is removed, so
        // nothing past the limit stays on disk.
        long long maxEntryBytes = kDefaultMaxEntryBytes;
        // When set and it turns true, the unpack stops at the next block and fails.
        const std::atomic<bool>* abort = nullptr;
    };

    static bool unpack(const std::string& archivePath, const std::string& storagePath, const Options& options);
    static bool unpack(const std::string& archivePath, const std::string& storagePath) {
        return unpack(archivePath, storagePath, Options());
    }

    // Whether an entry name may be joined to the storage folder.
    static bool isSafeEntryName(const std::string& name);
};
