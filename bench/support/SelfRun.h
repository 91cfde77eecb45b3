#pragma once

#include <string>
#include <vector>

namespace benchsupport {

// What a run of this program in a process of its own printed, and how it ended.
struct SelfRunOutput {
    int status = -1;  // exit code, 128 + signal, or -1 when it could not be started
    std::vector<std::string> lines;
};

// Runs this program again (/proc/self/exe) with `args` and waits for it; each line it prints is
// passed on to this process's standard output as it comes and kept. A process of its own per
// measurement keeps figures such as the peak resident size from inheriting each other.
SelfRunOutput runSelf(const std::vector<std::string>& args);

// The resident peak of this process so far, in KiB.
long peakResidentKib();

}  // namespace benchsupport
