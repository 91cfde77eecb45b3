#pragma once

#include <map>
#include <string>

// Counts the opens of the files of one folder from now on, through the kernel's file events
// (inotify), so a test sees what the code under test really opened without a hook in it.
class FileOpenWatch {
public:
    explicit FileOpenWatch(const std::string& folder);
    ~FileOpenWatch();
    FileOpenWatch(const FileOpenWatch&) = delete;
    FileOpenWatch& operator=(const FileOpenWatch&) = delete;

    bool watching() const { return _watch >= 0; }
    // Opens of the file `name` of the folder (reading or writing) since the watch began.
    int opens(const std::string& name);
    // Opens of every file of the folder.
    int totalOpens();
    // Every file opened, with its count.
    const std::map<std::string, int>& allOpens() {
        drain();
        return _opens;
    }

private:
    void drain();

    int _fd = -1;
    int _watch = -1;
    std::map<std::string, int> _opens;
};
