#pragma once

#include <map>
#include <string>

namespace content {

// Reads every entry of a zip archive into memory (entries are bounded in size), in the order
// of the archive's directory.
class ZipReader {
public:
    static constexpr size_t kMaxEntryBytes = 64u << 20;
    // Entry name -> bytes (folders, names ending in "/", map to ""). False with `error` when the
    // archive cannot be read.
    static bool read(const std::string& path, std::map<std::string, std::string>& entries, std::string& error);
};

}  // namespace content
