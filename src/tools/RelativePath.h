#pragma once

#include <string>

// Paths built from what a reply names (a folder, a file name) stay below the folder they are
// joined to: no absolute path, no ".." part.
class RelativePath {
public:
    // False for "", for a path starting with "/", and for one with a ".." part.
    static bool isContained(const std::string& path);
};
