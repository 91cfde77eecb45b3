/*
 * Formats printf-style messages and passes each finished line to one process-wide sink, or to
 * stderr while none is set. log builds its text before taking the mutex that writeLogLine and
 * setLogSink share. The sink runs under that non-recursive mutex, so it must neither log nor
 * replace the sink itself.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace engine {

namespace {

struct SinkState {
    std::mutex mutex;
    LogSink sink;
};

SinkState& sinkState() {
    static SinkState state;
    return state;
}

char priorityLetter(int priority) {
    switch (priority) {
        case LOG_VERBOSE: return 'V';
        case LOG_DEBUG: return 'D';
        case LOG_INFO: return 'I';
        case LOG_WARN: return 'W';
        case LOG_ERROR: return 'E';
        default: return '?';
    }
}

// Untagged text goes out bare; LOG_WARN with tag "net" and text "lost" prints as W/net: lost.
void writeToStderr(const LogLine& line) {
    bool newline = line.text.empty() || line.text.back() != '\n';
    if (line.tag.empty()) {
        std::fprintf(stderr, "%s%s", line.text.c_str(), newline ? "\n" : "");
    } else {
        std::fprintf(stderr, "%c/%s: %s%s", priorityLetter(line.priority), line.tag.c_str(), line.text.c_str(),
                     newline ? "\n" : "");
    }
}

}  // namespace

std::string formatLogText(const char* format, va_list args) {
    va_list copy;
    // The first pass consumes the copy, so args is still unread if a second pass is needed.
    va_copy(copy, args);
    char small[512];
    int needed = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (needed < 0) return std::string();
    // The count excludes the terminator: 511 characters fit in small, 512 need a 513-byte vector.
    if (size_t(needed) < sizeof small) return std::string(small, size_t(needed));
    std::vector<char> big(size_t(needed) + 1);
    std::vsnprintf(big.data(), big.size(), format, args);
    return std::string(big.data(), size_t(needed));
}

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    LogLine line;
    line.priority = LOG_DEBUG;
    line.text = formatLogText(format, args);
    va_end(args);
    writeLogLine(line);
}

void setLogSink(LogSink sink) {
    SinkState& state = sinkState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.sink = std::move(sink);
}

void writeLogLine(const LogLine& line) {
    SinkState& state = sinkState();
    // Held while writing so lines from several threads never interleave.
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.sink) {
        state.sink(line);
    } else {
        writeToStderr(line);
    }
}

}  // namespace engine
