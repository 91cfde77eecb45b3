#pragma once

#include <string>
#include <vector>

// Writes real zip archives for the tests: file entries with contents and directory entries
// (names ending in "/"), in the order they are added, under any name (unsafe ones included).
class ZipBuilder {
public:
    ZipBuilder& file(const std::string& name, const std::string& contents);
    ZipBuilder& directory(const std::string& name);
    // An entry marked as a Unix symbolic link (made by "zip -y") whose contents are the target.
    ZipBuilder& symlink(const std::string& name, const std::string& target);
    // Writes the archive; false when minizip refused.
    bool write(const std::string& path) const;

private:
    struct Entry {
        std::string name;
        std::string contents;
        unsigned long externalAttributes = 0;
        bool madeOnUnix = false;
    };
    std::vector<Entry> _entries;
};

// Helpers for files of the tests.
bool writeFile(const std::string& path, const std::string& contents);
std::string readFile(const std::string& path);
bool pathExists(const std::string& path);
bool isDirectory(const std::string& path);
// Deterministic bytes that do not compress away.
std::string noise(size_t length, unsigned seed);
