/*
 * Formats a printf-style message into a log line, with a null tag becoming empty, and passes it on
 * for writing.
 */
#include "engine/platform/PlatformLog.h"

#include <cstdarg>

namespace engine {

void platformLog(int priority, const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    LogLine line;
    line.priority = priority;
    line.tag = tag ? tag : "";
    line.text = formatLogText(format, args);
    va_end(args);
    writeLogLine(line);
}

}  // namespace engine
