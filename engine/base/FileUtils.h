#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Files and folders the engine and the module use. Thread-safe (download workers create folders
// and check files).
class FileUtils {
public:
    static FileUtils* getInstance();

    // Always ends in "/". Set by the host; the default is "moreka/" under the user's data folder
    // ($XDG_DATA_HOME, else ~/.local/share). The folder is created when first asked for after
    // each set (not checked again on later calls: setting the path again recreates it).
    std::string getWritablePath() const;
    void setWritablePath(const std::string& path);

    // Search paths, tried in order by fullPathForFilename; each is stored ending in "/".
    // A relative search path is relative to the working folder.
    void addSearchPath(const std::string& path, bool front = false);
    void setSearchPaths(const std::vector<std::string>& paths);
    std::vector<std::string> getSearchPaths() const;
    // Changes whenever the search paths do, so a cache of resolved names knows when to forget.
    uint64_t getSearchPathsVersion() const { return _searchPathsVersion.load(std::memory_order_acquire); }

    bool isAbsolutePath(const std::string& path) const { return !path.empty() && path[0] == '/'; }
    // An absolute path is answered as given, without checking it. A relative one is the first
    // search path under which it exists (file or folder); "" when none has it. With no search
    // paths a relative name is looked up in the working folder.
    std::string fullPathForFilename(const std::string& filename) const;

    // Through fullPathForFilename. A file must be a regular file; a folder a directory.
    bool isFileExist(const std::string& filename) const;
    bool isDirectoryExist(const std::string& path) const;
    // Creates the folder and every missing parent (mode 0777 under the process mask). An
    // absolute path, or relative to the working folder. True when it exists afterwards.
    bool createDirectory(const std::string& path) const;
    bool removeFile(const std::string& path) const;
    // Removes a folder with everything in it.
    bool removeDirectory(const std::string& path) const;
    // Size in bytes, or -1 when missing.
    long long getFileSize(const std::string& filename) const;

    // Whole-file reads through fullPathForFilename; empty when missing or unreadable.
    std::string getStringFromFile(const std::string& filename) const;
    std::vector<uint8_t> getDataFromFile(const std::string& filename) const;
    // Whole-file writes at a path (not searched); true on success.
    bool writeStringToFile(const std::string& data, const std::string& fullPath) const;
    bool writeDataToFile(const std::vector<uint8_t>& data, const std::string& fullPath) const;
    // Replaces the file at `fullPath` in one step: the bytes go to a temporary file beside it
    // (`fullPath` + ".tmp"), reach the disk, and are renamed over it. A crash or kill at any
    // moment leaves the old file or the new one, never a mix; a failure leaves the old file and
    // removes the temporary one. True when the new file is in place.
    bool writeFileAtomically(std::string_view data, const std::string& fullPath) const;
    // The same with the bytes handed over in pieces, so a large file needs no buffer of its own:
    // `produce` gives each piece to the sink (false from the sink: the write failed) and answers
    // whether the file is whole; false leaves the old file.
    using Sink = std::function<bool(std::string_view piece)>;
    using Producer = std::function<bool(const Sink& sink)>;
    bool writeFileAtomically(const Producer& produce, const std::string& fullPath) const;
    // The same, but never replaces an existing `fullPath`: false when it exists, before or at
    // the moment the file would be put in place (a copy that must happen once).
    bool createFileAtomically(const std::string& data, const std::string& fullPath) const;

    // What tells one version of a file on disk from another: a file replaced (renamed over),
    // written to or removed since has another stamp. A missing path has the empty stamp.
    struct FileStamp {
        bool exists = false;
        uint64_t device = 0, inode = 0, size = 0;
        int64_t modifiedNs = 0;
        bool operator==(const FileStamp& o) const {
            return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
                   modifiedNs == o.modifiedNs;
        }
        bool operator!=(const FileStamp& o) const { return !(*this == o); }
    };
    FileStamp stampOf(const std::string& fullPath) const;

private:
    FileUtils() = default;
    bool readWhole(const std::string& filename, std::string& out) const;

    mutable std::mutex _mutex;
    mutable std::string _writablePath;
    // Whether getWritablePath has made sure _writablePath exists since it was last set.
    mutable bool _writablePathCreated = false;
    std::vector<std::string> _searchPaths;
    std::atomic<uint64_t> _searchPathsVersion{0};
};

}  // namespace engine
