#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "content/FileTree.h"
#include "content/ZipReader.h"
#include "content/ZipWriter.h"
#include "tests/support/TestSupport.h"

namespace contenttest {

// The content the build generated (the content_files target runs before this suite).
inline std::string generated() { return std::string(MOREKA_BINARY_DIR) + "/content/generated/"; }
inline std::string app() { return generated() + "app/"; }
inline std::string server() { return generated() + "server/"; }
inline std::string generator() { return std::string(MOREKA_BINARY_DIR) + "/content/moreka-content"; }

inline std::string readFile(const std::string& path) {
    std::string bytes;
    EXPECT_TRUE(content::FileTree::readFile(path, bytes)) << path;
    return bytes;
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    content::FileTree tree(path.substr(0, path.rfind('/') + 1));
    tree.write(path.substr(path.rfind('/') + 1), bytes);
    ASSERT_TRUE(tree.ok()) << tree.error();
}

inline std::map<std::string, std::string> zipEntries(const std::string& path) {
    std::map<std::string, std::string> entries;
    std::string error;
    EXPECT_TRUE(content::ZipReader::read(path, entries, error)) << path << ": " << error;
    return entries;
}

// Replaces the first `from` in `text` by `to`; fails the test when `from` is absent.
inline std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << "'" << from << "' not found";
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Unpacks the base action packages of the server into `folder` + "AnimatonData/exportjson/",
// where the avatar looks for them once downloaded.
inline void unpackBaseActions(const std::string& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(server() + "comm/base")) {
        content::FileTree tree(folder + "AnimatonData/exportjson/");
        for (const auto& [name, bytes] : zipEntries(entry.path().string())) tree.write(name, bytes);
        ASSERT_TRUE(tree.ok()) << tree.error();
    }
}

// Runs a command; answers its exit status and what it printed on standard output.
inline int run(const std::string& command, std::string* output = nullptr) {
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return -1;
    std::string text;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    const int status = pclose(pipe);
    if (output) *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace contenttest
