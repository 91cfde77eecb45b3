#pragma once

#include <cstdarg>
#include <functional>
#include <string>

namespace engine {

// Android log priorities, kept so the platform log has the device's shape.
enum LogPriority { LOG_VERBOSE = 2, LOG_DEBUG = 3, LOG_INFO = 4, LOG_WARN = 5, LOG_ERROR = 6 };

// One line that reached the sink. The engine log has an empty tag and LOG_DEBUG priority.
struct LogLine {
    int priority = LOG_DEBUG;
    std::string tag;
    std::string text;
};

// printf-style engine log.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The one sink both logs reach; stderr by default. Thread-safe.
using LogSink = std::function<void(const LogLine&)>;
void setLogSink(LogSink sink);  // an empty sink restores stderr
void writeLogLine(const LogLine& line);

// vsnprintf into a string of any length (shared by the engine and platform logs).
std::string formatLogText(const char* format, va_list args);

}  // namespace engine
