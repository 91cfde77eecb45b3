/*
 * Puts generated files on disk below one root and counts files and bytes. Both writing methods
 * make the parent folders first; a failure goes to fail() and leaves the counts alone, so callers
 * can carry on and look at error() at the end.
 */
#include "content/FileTree.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "content/ZipWriter.h"

namespace content {

FileTree::FileTree(std::string root) : _root(std::move(root)) {
    if (!_root.empty() && _root.back() != '/') _root.push_back('/');
}

bool FileTree::makeFolders(const std::string& folder) {
    // The search starts at 1 so a leading slash is not taken for a folder: "/a/b" makes "/a" here
    // and "/a/b" below.
    for (size_t at = folder.find('/', 1); at != std::string::npos; at = folder.find('/', at + 1))
        mkdir(folder.substr(0, at).c_str(), 0777);
    mkdir(folder.c_str(), 0777);
    // mkdir also fails for a folder that exists, so its results are ignored and stat decides.
    struct stat st;
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileTree::readFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    bytes = text.str();
    return true;
}

void FileTree::write(const std::string& path, const std::string& bytes) {
    const std::string target = _root + path;
    const size_t slash = target.rfind('/');
    if (slash != std::string::npos && !makeFolders(target.substr(0, slash))) {
        fail(target + ": cannot make its folder");
        return;
    }
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) {
        fail(target + ": cannot be written");
        return;
    }
    ++_files;
    _bytes += bytes.size();
}

std::string FileTree::writeZip(const std::string& path, const ZipWriter& zip) {
    const std::string target = _root + path;
    std::string bytes;
    // Reading the archive back makes the answer the bytes on disk.
    if (!makeFolders(target.substr(0, target.rfind('/'))) || !zip.write(target) || !readFile(target, bytes)) {
        fail(target + ": cannot write the archive");
        return "";
    }
    ++_files;
    _bytes += bytes.size();
    return bytes;
}

void FileTree::fail(const std::string& message) {
    if (_error.empty()) _error = message;
}

}  // namespace content
