#pragma once

#include <cstddef>
#include <vector>

#include "engine/base/Log.h"

namespace engine {

// The device log of a library hosted in a JVM: every line of the engine and platform logs goes
// to stderr as before and is kept, the latest kMaxLines of them, for the host glue to read (the
// JVM tests check lines whole with their tag and priority). Thread-safe.
class HostLogBuffer {
public:
    static constexpr size_t kMaxLines = 20000;

    // Makes the buffer the log sink (again: the same sink, its lines kept).
    static void install();
    static bool installed();
    // The kept lines, oldest first.
    static std::vector<LogLine> lines();
    static void clear();
    // Lines dropped because the buffer was full, since the last clear().
    static size_t dropped();
};

}  // namespace engine
