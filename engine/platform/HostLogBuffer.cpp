/*
 * Collects log lines in one bounded queue for the process and echoes each to stderr. install()
 * registers keep() as the log sink, and the readers return copies. Every access to the queue and
 * its counters holds the buffer's mutex, which is released before the stderr write.
 */
#include "engine/platform/HostLogBuffer.h"

#include <cstdio>
#include <deque>
#include <mutex>

namespace engine {

namespace {

struct Buffer {
    std::mutex mutex;
    bool installed = false;
    std::deque<LogLine> lines;
    size_t dropped = 0;
};

Buffer& buffer() {
    static Buffer b;
    return b;
}

char priorityLetter(int priority) {
    static const char kLetters[] = "??VDIWE";
    // The priority itself is the index, so the range test also guards the array; index 4 holds
    // 'I', and values out of range give '?'.
    return priority >= LOG_VERBOSE && priority <= LOG_ERROR ? kLetters[priority] : '?';
}

void keep(const LogLine& line) {
    // The sink runs under the log's own lock; this one guards readers on other threads.
    Buffer& b = buffer();
    {
        std::lock_guard<std::mutex> lock(b.mutex);
        if (b.lines.size() == HostLogBuffer::kMaxLines) {
            b.lines.pop_front();
            ++b.dropped;
        }
        b.lines.push_back(line);
    }
    // Emptiness is tested first because back() on an empty string is undefined. The flag means a
    // newline must be added.
    const bool newline = line.text.empty() || line.text.back() != '\n';
    if (line.tag.empty() && line.priority == LOG_DEBUG) {
        std::fprintf(stderr, "%s%s", line.text.c_str(), newline ? "\n" : "");
    } else {
        std::fprintf(stderr, "%c/%s: %s%s", priorityLetter(line.priority), line.tag.c_str(), line.text.c_str(),
                     newline ? "\n" : "");
    }
}

}  // namespace

void HostLogBuffer::install() {
    Buffer& b = buffer();
    {
        std::lock_guard<std::mutex> lock(b.mutex);
        b.installed = true;
    }
    setLogSink(keep);
}

bool HostLogBuffer::installed() {
    std::lock_guard<std::mutex> lock(buffer().mutex);
    return buffer().installed;
}

std::vector<LogLine> HostLogBuffer::lines() {
    std::lock_guard<std::mutex> lock(buffer().mutex);
    return std::vector<LogLine>(buffer().lines.begin(), buffer().lines.end());
}

void HostLogBuffer::clear() {
    std::lock_guard<std::mutex> lock(buffer().mutex);
    buffer().lines.clear();
    buffer().dropped = 0;
}

size_t HostLogBuffer::dropped() {
    std::lock_guard<std::mutex> lock(buffer().mutex);
    return buffer().dropped;
}

}  // namespace engine
