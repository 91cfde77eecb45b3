/*
 * Checks a path part by part as text, without looking at the disk.
 */
#include "src/tools/RelativePath.h"

bool RelativePath::isContained(const std::string& path) {
    if (path.empty() || path[0] == '/') return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        // Just a part of exactly two dots fails: "a/../b" is refused, while "a/..b" passes.
        if (path.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}
