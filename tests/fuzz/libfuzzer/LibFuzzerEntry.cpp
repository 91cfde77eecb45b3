// libFuzzer's entry points for a program built from one target file (scripts/fuzz.sh).
//   fuzz_<target> --write-seeds=DIR   writes the target's seed corpus into DIR and exits
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/fuzz/support/FuzzTarget.h"

namespace {

// Both entry points act on the front of the list, so a program linked with two targets, or none,
// aborts here rather than running an arbitrary one.
const fuzz::Target& onlyTarget() {
    fuzz::require(fuzz::targets().size() == 1, "one target per fuzzing program");
    return fuzz::targets().front();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    const char* flag = "--write-seeds=";
    for (int i = 1; i < *argc; ++i) {
        const char* arg = (*argv)[i];
        // Other arguments are passed over and left in place for libFuzzer to read.
        if (std::strncmp(arg, flag, std::strlen(flag)) != 0) continue;
        const std::string folder = arg + std::strlen(flag);
        mkdir(folder.c_str(), 0755);
        size_t written = 0;
        for (const fuzz::Sample& s : onlyTarget().seeds()) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(s.bytes.data());
            if (fuzz::writeBytes(folder + "/" + s.name, bytes, s.bytes.size())) ++written;
        }
        std::printf("%zu seeds of %s in %s\n", written, onlyTarget().name, folder.c_str());
        // Leaves before libFuzzer starts its own loop, so a seed-writing run fuzzes nothing.
        std::exit(0);
    }
    fuzz::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The outcome is dropped: accepted and refused inputs are equally fine, while a failed
    // fuzz::require aborts the process, which libFuzzer reports.
    onlyTarget().run(data, size);
    return 0;
}
