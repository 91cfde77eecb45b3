#pragma once

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/node/Node.h"

// Small helpers of the bridge suites: whole files and node counts.
namespace bridgetest {

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline bool writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return bool(out);
}

inline bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Nodes named `name` anywhere under `node` (itself included).
inline int countNamed(engine::Node* node, const std::string& name) {
    if (!node) return 0;
    int n = node->getName() == name ? 1 : 0;
    for (engine::Node* child : node->getChildren()) n += countNamed(child, name);
    return n;
}

}  // namespace bridgetest
