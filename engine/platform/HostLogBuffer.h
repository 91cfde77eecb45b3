#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/Log.h"

namespace engine {

// The log a host keeps of a library it runs: every line of the engine and platform logs is
// written out as it comes (to stderr unless the host names another file) and kept, the latest
// kMaxLines of them, for the host to read: the JNI glue (the JVM tests check lines whole with
// their tag and priority) and the simulator's tours ("check log" reads the lines since a mark).
// Process-wide and thread-safe; the lines are kept until clear().
class HostLogBuffer {
public:
    static constexpr size_t kMaxLines = 20000;

    // Makes the buffer the log sink (again: the same sink, its lines kept).
    static void install();
    // Gives the log back to its stderr sink; the kept lines stay readable.
    static void uninstall();
    static bool installed();
    // Where each line is written as it comes, as shown(): stderr unless set; null: nowhere.
    // The file must stay open until another is set.
    static void writeTo(std::FILE* file);

    // The kept lines, oldest first.
    static std::vector<LogLine> lines();
    // Lines kept since the last clear(), the dropped ones counted: a mark for linesSince().
    static size_t written();
    // The kept lines that came after `mark` (a value of written()), oldest first; lines
    // dropped since are gone. A mark holds until the next clear().
    static std::vector<LogLine> linesSince(size_t mark);
    static void clear();
    // Lines dropped because the buffer was full, since the last clear().
    static size_t dropped();

    // A line as the device log shows it: "P/TAG: text" (P the priority's letter), an engine
    // line (no tag, debug) as its text alone; no newline at the end.
    static std::string shown(const LogLine& line);
};

}  // namespace engine
