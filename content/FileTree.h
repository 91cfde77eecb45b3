#pragma once

#include <string>
#include <vector>

namespace content {

// Writes files under one root folder, making folders as needed, and remembers the first
// failure so a generator can write everything and report once.
class FileTree {
public:
    // `root` ends in "/".
    explicit FileTree(std::string root);
    const std::string& root() const { return _root; }
    // `path` is relative to the root.
    void write(const std::string& path, const std::string& bytes);
    // Writes a zip archive at `path`; answers its bytes ("" on failure, which is recorded).
    std::string writeZip(const std::string& path, const class ZipWriter& zip);
    std::string full(const std::string& path) const { return _root + path; }
    // Makes the folder of a full path (and its parents).
    static bool makeFolders(const std::string& folder);
    static bool readFile(const std::string& path, std::string& bytes);
    bool ok() const { return _error.empty(); }
    const std::string& error() const { return _error; }
    void fail(const std::string& message);
    size_t filesWritten() const { return _files; }
    size_t bytesWritten() const { return _bytes; }

private:
    std::string _root;
    std::string _error;
    size_t _files = 0, _bytes = 0;
};

}  // namespace content
