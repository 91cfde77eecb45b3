/*
 * Replaces or creates a file in one visible step. The bytes go to a temporary beside the target
 * and are flushed, then a rename puts them in place, and at last the folder is flushed so that the
 * new name lasts too. The temporary's name depends only on the target path, so a path may have
 * just one writer at a time.
 */
#include "src/common/WriteFileAtomically.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// The folder of `path`, for flushing the rename itself; "." for a bare name.
std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // "/a.txt" gives "/" and "dir/a.txt" gives "dir".
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // write() may take fewer bytes than asked: if 4 of 10 go out, the next round sends the
        // remaining 6.
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The whole temporary file, on storage; false when any byte may be missing.
bool writeTemporary(const std::string& bytes, const std::string& temporary) {
    // O_TRUNC clears what an interrupted earlier run may have left under this name.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    // close() stands first so that it runs even after a failed write; its own error counts as
    // well.
    ok = ::close(fd) == 0 && ok;
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

void flushFolder(const std::string& path) {
    int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Not reported to the caller, because the new file is already in place by now.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// rename() that refuses to replace: renameat2 where the file system has it, else a hard link.
bool renameNoReplace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // These two mean that the file system or the kernel lacks the operation; another error, such
    // as an existing target, is final.
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    // link() fails when the target name exists, so this way does not replace a file either.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

}  // namespace

bool writeFileAtomically(const std::string& bytes, const std::string& fullPath) {
    const std::string temporary = fullPath + ".tmp";
    if (!writeTemporary(bytes, temporary)) return false;
    if (::rename(temporary.c_str(), fullPath.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    flushFolder(fullPath);
    return true;
}

bool createFileAtomically(const std::string& bytes, const std::string& fullPath) {
    struct stat existing;
    // lstat() does not follow links, so even a dangling symbolic link counts as existing. A file
    // that appears after this check is caught by renameNoReplace().
    if (::lstat(fullPath.c_str(), &existing) == 0) return false;
    const std::string temporary = fullPath + ".tmp";
    if (!writeTemporary(bytes, temporary)) return false;
    if (!renameNoReplace(temporary, fullPath)) {
        ::unlink(temporary.c_str());
        return false;
    }
    flushFolder(fullPath);
    return true;
}
