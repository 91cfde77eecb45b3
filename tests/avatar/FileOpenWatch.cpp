/*
 * Lets the kernel queue the folder's open events from construction on, and turns them into counts
 * per file name only when a count is asked for, by emptying the queue first.
 */
#include "tests/avatar/FileOpenWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

FileOpenWatch::FileOpenWatch(const std::string& folder) {
    _fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (_fd >= 0) _watch = inotify_add_watch(_fd, folder.c_str(), IN_OPEN);
}

FileOpenWatch::~FileOpenWatch() {
    if (_fd >= 0) close(_fd);
}

void FileOpenWatch::drain() {
    if (_fd < 0) return;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t got = read(_fd, buffer, sizeof buffer);
        // The descriptor is non-blocking, so an empty queue makes read() fail and ends the loop
        // here instead of hanging the test.
        if (got <= 0) return;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Opens of subfolders, and of the folder itself, whose events carry no name, are left
            // out.
            if ((event->mask & IN_OPEN) && !(event->mask & IN_ISDIR) && event->len > 0) ++_opens[event->name];
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
}

int FileOpenWatch::opens(const std::string& name) {
    drain();
    auto found = _opens.find(name);
    return found == _opens.end() ? 0 : found->second;
}

int FileOpenWatch::totalOpens() {
    drain();
    int total = 0;
    for (const auto& entry : _opens) total += entry.second;
    return total;
}
