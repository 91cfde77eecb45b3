/*
 * Finds, reads, writes and removes files for the engine. Lookups and reads go through
 * fullPathForFilename, which tries the search paths in order, while writes, removals and stamps
 * take the path as given. Plain writes overwrite the target in place; the atomic ones fill a
 * temporary beside it, flush it to storage and then rename it. One mutex guards the search paths
 * and the writable path, and is not held during disk access.
 */
#include "engine/base/FileUtils.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace engine {

namespace {

// An empty path stays empty: it means the working directory, and a slash would turn it into the
// root.
std::string withSlash(const std::string& path) {
    if (path.empty() || path.back() == '/') return path;
    return path + "/";
}

bool statPath(const std::string& path, struct stat& st) { return !path.empty() && ::stat(path.c_str(), &st) == 0; }

bool existsAny(const std::string& path) {
    struct stat st;
    return statPath(path, st);
}

struct FileCloser {
    void operator()(FILE* f) const {
        if (f) std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// Opening with "wb" empties an existing file before the first byte is written. The final flush
// makes a full disk show up in the result, as fwrite may only have filled the buffer.
bool writeBytes(const void* data, size_t size, const std::string& path) {
    FilePtr file(std::fopen(path.c_str(), "wb"));
    if (!file) return false;
    if (size > 0 && std::fwrite(data, 1, size, file.get()) != size) return false;
    return std::fflush(file.get()) == 0;
}

// A variable that is set but empty counts as unset. With only HOME=/home/u the base is
// /home/u/.local/share; with neither variable it is /tmp/.local/share.
std::string defaultWritablePath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    std::string base = xdg && *xdg ? std::string(xdg) : std::string(home && *home ? home : "/tmp") + "/.local/share";
    return withSlash(base) + "moreka/";
}

}  // namespace

// The instance is never deleted, so code that runs during program exit can still use it.
FileUtils* FileUtils::getInstance() {
    static FileUtils* instance = new FileUtils();
    return instance;
}

std::string FileUtils::getWritablePath() const {
    std::string path;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_writablePath.empty()) _writablePath = defaultWritablePath();
        // Callers ask for it on every record and file; only the first call per path pays for
        // the folder check.
        if (_writablePathCreated) return _writablePath;
        path = _writablePath;
    }
    // Created outside the lock (other threads may read search paths meanwhile); a failed
    // creation is tried again on the next call.
    if (createDirectory(path)) {
        std::lock_guard<std::mutex> lock(_mutex);
        // setWritablePath may have switched folders while the lock was free; the flag must
        // describe the current path, not the one just created.
        if (_writablePath == path) _writablePathCreated = true;
    }
    return path;
}

void FileUtils::setWritablePath(const std::string& path) {
    std::lock_guard<std::mutex> lock(_mutex);
    _writablePath = withSlash(path);
    _writablePathCreated = false;
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::lock_guard<std::mutex> lock(_mutex);
    std::string p = withSlash(path);
    if (front) {
        _searchPaths.insert(_searchPaths.begin(), p);
    } else {
        _searchPaths.push_back(p);
    }
    // Raised while the lock is held and after the list has changed, so whoever sees the new number
    // and then asks for the paths gets the new list.
    _searchPathsVersion.fetch_add(1, std::memory_order_acq_rel);
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    std::lock_guard<std::mutex> lock(_mutex);
    _searchPaths.clear();
    for (const std::string& p : paths) _searchPaths.push_back(withSlash(p));
    _searchPathsVersion.fetch_add(1, std::memory_order_acq_rel);
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _searchPaths;
}

// The first match of any kind, folders included, wins: with "a/" and "b/", x.png is tried as
// a/x.png, then b/x.png. Absolute names come back without a check, so a non-empty answer does not
// prove that the file exists.
std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) return "";
    if (isAbsolutePath(filename)) return filename;
    // Works on a copy, so the lock is free during the disk checks.
    std::vector<std::string> paths = getSearchPaths();
    if (paths.empty()) return existsAny(filename) ? filename : "";
    for (const std::string& dir : paths) {
        std::string candidate = dir + filename;
        if (existsAny(candidate)) return candidate;
    }
    return "";
}

bool FileUtils::isFileExist(const std::string& filename) const {
    struct stat st;
    return statPath(fullPathForFilename(filename), st) && S_ISREG(st.st_mode);
}

bool FileUtils::isDirectoryExist(const std::string& path) const {
    struct stat st;
    // Trailing slashes go, but a lone "/" stays, since an empty name would never be found.
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return statPath(fullPathForFilename(p), st) && S_ISDIR(st.st_mode);
}

bool FileUtils::createDirectory(const std::string& path) const {
    if (path.empty()) return false;
    // Walk the path one component at a time, creating what is missing.
    std::string current;
    size_t pos = 0;
    // For "a/b/" the prefixes are "a", "a/b" and "a/b/"; the last already exists by then. A
    // leading slash gives an empty prefix, which is skipped.
    while (pos <= path.size()) {
        size_t next = path.find('/', pos);
        if (next == std::string::npos) next = path.size();
        current = path.substr(0, next);
        if (!current.empty() && !existsAny(current)) {
            // EEXIST is no failure: another thread or process may have made the folder since the
            // check.
            if (::mkdir(current.c_str(), 0777) != 0 && errno != EEXIST) return false;
        }
        pos = next + 1;
    }
    // A regular file under this name also passes the loop, so the type is checked at the end.
    struct stat st;
    return statPath(path, st) && S_ISDIR(st.st_mode);
}

bool FileUtils::removeFile(const std::string& path) const { return std::remove(path.c_str()) == 0; }

// A folder that was already absent counts as removed, because remove_all reports no error for it.
bool FileUtils::removeDirectory(const std::string& path) const {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    return !ec && !existsAny(path);
}

long long FileUtils::getFileSize(const std::string& filename) const {
    struct stat st;
    if (!statPath(fullPathForFilename(filename), st) || !S_ISREG(st.st_mode)) return -1;
    return static_cast<long long>(st.st_size);
}

bool FileUtils::readWhole(const std::string& filename, std::string& out) const {
    std::string path = fullPathForFilename(filename);
    struct stat st;
    if (!statPath(path, st) || !S_ISREG(st.st_mode)) return false;
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) return false;
    // Cleared only once the file is open; earlier failures leave `out` as it was.
    out.clear();
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) out.append(buffer, n);
    // fread returns 0 both at the end and on an error; only ferror tells them apart.
    return !std::ferror(file.get());
}

// An empty file and a failed read give the same answer, and a partly read file is dropped.
std::string FileUtils::getStringFromFile(const std::string& filename) const {
    std::string data;
    if (!readWhole(filename, data)) return "";
    return data;
}

std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& filename) const {
    std::string data;
    if (!readWhole(filename, data)) return {};
    return std::vector<uint8_t>(data.begin(), data.end());
}

bool FileUtils::writeStringToFile(const std::string& data, const std::string& fullPath) const {
    return writeBytes(data.data(), data.size(), fullPath);
}

bool FileUtils::writeDataToFile(const std::vector<uint8_t>& data, const std::string& fullPath) const {
    return writeBytes(data.data(), data.size(), fullPath);
}

namespace {

// The folder of `path`, for flushing the rename itself; "." for a bare name.
std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The whole temporary file, on storage; false (and no temporary left) when any byte may be missing
// or `produce` gave up.
bool writeTemporary(const FileUtils::Producer& produce, const std::string& temporary) {
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return false;
    bool all = true;
    const FileUtils::Sink sink = [file, &all](std::string_view piece) {
        // Once a piece falls short, `all` stays false and later pieces are not written.
        all = all && (piece.empty() || std::fwrite(piece.data(), 1, piece.size(), file) == piece.size());
        return all;
    };
    // Checking `all` as well catches a producer that ignored the sink's refusal.
    bool written = produce(sink) && all;
    // The bytes reach the disk before the name does, so a power cut cannot leave an empty file
    // under the final name either.
    written = std::fflush(file) == 0 && written;
    written = ::fsync(fileno(file)) == 0 && written;
    // Each call stands before the &&, so it runs even after an earlier failure; skipping fclose
    // would leak the file.
    written = std::fclose(file) == 0 && written;
    if (!written) std::remove(temporary.c_str());
    return written;
}

bool writeTemporary(std::string_view data, const std::string& temporary) {
    return writeTemporary([data](const FileUtils::Sink& sink) { return sink(data); }, temporary);
}

// Best effort: the new name is already in place, so a failure here does not undo or fail the
// write.
void flushFolder(const std::string& path) {
    int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// rename() that refuses to replace: renameat2 where the file system has it, else a hard link.
bool renameNoReplace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // These two errors mean the flag or the call is unsupported, so the link is tried; others,
    // such as EEXIST, are final.
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    // link fails when the target exists, which gives the same refusal as the flag.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

}  // namespace

bool FileUtils::writeFileAtomically(std::string_view data, const std::string& fullPath) const {
    return writeFileAtomically([data](const Sink& sink) { return sink(data); }, fullPath);
}

bool FileUtils::writeFileAtomically(const Producer& produce, const std::string& fullPath) const {
    if (fullPath.empty()) return false;
    // In the target's own folder, so the rename stays within one file system.
    const std::string temporary = fullPath + ".tmp";
    if (!writeTemporary(produce, temporary)) return false;
    // rename replaces the old file in one step: a reader opens either the old content or the
    // complete new one.
    if (std::rename(temporary.c_str(), fullPath.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    flushFolder(fullPath);
    return true;
}

// A missing file gives the default stamp. An atomic rewrite shows in the inode even if size and
// time match, since the temporary exists alongside the old file.
FileUtils::FileStamp FileUtils::stampOf(const std::string& fullPath) const {
    FileStamp stamp;
    struct stat st;
    if (!statPath(fullPath, st)) return stamp;
    stamp.exists = true;
    stamp.device = uint64_t(st.st_dev);
    stamp.inode = uint64_t(st.st_ino);
    stamp.size = uint64_t(st.st_size);
    stamp.modifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return stamp;
}

bool FileUtils::createFileAtomically(const std::string& data, const std::string& fullPath) const {
    struct stat existing;
    // lstat does not follow links, so even a dangling symlink counts as taken. This check only
    // saves work; renameNoReplace decides, as the name may be taken while the temporary is
    // written.
    if (fullPath.empty() || ::lstat(fullPath.c_str(), &existing) == 0) return false;
    const std::string temporary = fullPath + ".tmp";
    if (!writeTemporary(data, temporary)) return false;
    if (!renameNoReplace(temporary, fullPath)) {
        std::remove(temporary.c_str());
        return false;
    }
    flushFolder(fullPath);
    return true;
}

}  // namespace engine
