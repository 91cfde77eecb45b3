#pragma once

#include <string>
#include <utility>
#include <vector>

namespace content {

// Builds a zip archive in memory order and writes it with minizip. Entries carry no time
// stamp, so the same entries always give the same bytes.
class ZipWriter {
public:
    ZipWriter& add(const std::string& name, const std::string& bytes);
    // Writes the archive to `path` (replacing it); false when minizip refused.
    bool write(const std::string& path) const;
    const std::vector<std::pair<std::string, std::string>>& entries() const { return _entries; }

private:
    std::vector<std::pair<std::string, std::string>> _entries;
};

}  // namespace content
