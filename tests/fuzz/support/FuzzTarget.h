#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One fuzz target per parser of outside input. The same entry point runs under libFuzzer
// (scripts/fuzz.sh) and in the ordinary test run, which replays every seed and regression input
// through it (the fuzz_replay suite).
namespace fuzz {

// What the parser made of an input: taken, or refused with its stated error. Regression inputs
// name the outcome they must have.
enum class Outcome { Accepted, Refused };

// An input made by code: a seed of the corpus, or a regression input too large to keep as a
// file (its name then ends in ".accepted" or ".refused", like the files of regressions/).
struct Sample {
    std::string name;
    std::string bytes;
};

struct Target {
    const char* name;
    Outcome (*run)(const uint8_t* data, size_t size);
    std::vector<Sample> (*seeds)();
    std::vector<Sample> (*regressions)();  // may be null
};

// Every target linked into the program, in the order they were added.
const std::vector<Target>& targets();
bool addTarget(const Target& target);

// Once per process before the first input: the engine log goes nowhere (a parser's complaint
// about every input would drown the run).
void quietLogs();

// An invariant of the target that failed: prints `what` and aborts, which both libFuzzer and the
// replay report as a finding.
void require(bool condition, const char* what);

// The outcome a regression input's name states; false when it states none.
bool expectedOutcome(const std::string& name, Outcome& outcome);

// A folder of its own for the process (removed at exit), for targets that write files.
const std::string& scratchFolder();
// Removes a file tree; true when nothing is left.
bool removeTree(const std::string& path);
// Names in a folder (not "." or ".."), sorted.
std::vector<std::string> folderEntries(const std::string& path);
bool writeBytes(const std::string& path, const uint8_t* data, size_t size);
std::string readBytes(const std::string& path);

}  // namespace fuzz

#define MOREKA_FUZZ_TARGET(id, run, seeds, regressions) \
    static const bool fuzzTargetAdded_##id = ::fuzz::addTarget({#id, run, seeds, regressions})
