/*
 * Keeps the latest log lines in memory and echoes them to a file, stderr at first. install makes
 * keep the log's sink; readers get copies of the lines. One mutex guards the shared buffer, and
 * its count of dropped lines lets marks from written() stay usable after old lines have gone.
 */
#include "engine/platform/HostLogBuffer.h"

#include <deque>
#include <mutex>

namespace engine {

namespace {

struct Buffer {
    std::mutex mutex;
    bool installed = false;
    std::FILE* out = stderr;
    std::deque<LogLine> lines;
    size_t dropped = 0;
};

Buffer& buffer() {
    static Buffer b;
    return b;
}

char priorityLetter(int priority) {
    static const char kLetters[] = "??VDIWE";
    return priority >= LOG_VERBOSE && priority <= LOG_ERROR ? kLetters[priority] : '?';
}

void keep(const LogLine& line) {
    // The sink runs under the log's own lock; this one guards readers on other threads, and the
    // file, which a host may change while another thread logs.
    Buffer& b = buffer();
    std::lock_guard<std::mutex> lock(b.mutex);
    if (b.lines.size() == HostLogBuffer::kMaxLines) {
        // When full, the oldest line makes room and is counted.
        b.lines.pop_front();
        ++b.dropped;
    }
    b.lines.push_back(line);
    if (b.out) std::fprintf(b.out, "%s\n", HostLogBuffer::shown(line).c_str());
}

}  // namespace

std::string HostLogBuffer::shown(const LogLine& line) {
    std::string text = line.text;
    // Removes one line break, since keep adds its own.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (line.tag.empty() && line.priority == LOG_DEBUG) return text;
    return std::string(1, priorityLetter(line.priority)) + "/" + line.tag + ": " + text;
}

void HostLogBuffer::install() {
    {
        // The lock ends before setLogSink, because keep takes this mutex while the log's own lock
        // is held.
        std::lock_guard<std::mutex> lock(buffer().mutex);
        buffer().installed = true;
    }
    setLogSink(keep);
}

void HostLogBuffer::uninstall() {
    {
        std::lock_guard<std::mutex> lock(buffer().mutex);
        buffer().installed = false;
    }
    setLogSink({});
}

bool HostLogBuffer::installed() {
    std::lock_guard<std::mutex> lock(buffer().mutex);
    return buffer().installed;
}

// Flushes the former file but does not close it. Null stops the echo; lines are still kept.
void HostLogBuffer::writeTo(std::FILE* file) {
    std::lock_guard<std::mutex> lock(buffer().mutex);
    if (buffer().out) std::fflush(buffer().out);
    buffer().out = file;
}

std::vector<LogLine> HostLogBuffer::lines() { return linesSince(0); }

size_t HostLogBuffer::written() {
    std::lock_guard<std::mutex> lock(buffer().mutex);
    return buffer().dropped + buffer().lines.size();
}

std::vector<LogLine> HostLogBuffer::linesSince(size_t mark) {
    Buffer& b = buffer();
    std::lock_guard<std::mutex> lock(b.mutex);
    const size_t total = b.dropped + b.lines.size();
    if (mark > total) mark = 0;  // a mark from before a clear(): every kept line is newer
    // With 10 dropped and 5 kept, mark 12 skips 2 and returns 3 lines; mark 4 returns all 5.
    const size_t skip = mark > b.dropped ? mark - b.dropped : 0;
    return std::vector<LogLine>(b.lines.begin() + long(skip), b.lines.end());
}

// Also restarts the count behind written(); the output file and the sink stay as they are.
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
