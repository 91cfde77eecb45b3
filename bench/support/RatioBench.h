#pragma once

#include <functional>
#include <string>

namespace benchsupport {

// How a comparison is run. Rounds and the minimum sample length can be overridden for a whole
// run with MOREKA_BENCH_ROUNDS and MOREKA_BENCH_SAMPLE_MS; MOREKA_BENCH_CASE runs only the
// cases whose name contains it (the others answer an empty result and print nothing).
struct RatioOptions {
    int rounds = 15;              // at least 5 are always run
    double sampleSeconds = 0.02;  // each timed sample repeats the work until it lasts this long
    int fixedRepeats = 0;         // > 0: repeat exactly this often per sample (slow work)
};

// The outcome of one comparison: per-round ratios project / reference (lower is better).
struct RatioResult {
    double median = 0, q1 = 0, q3 = 0, low = 0, high = 0;
    double projectSeconds = 0, referenceSeconds = 0;  // medians of one call
    bool met = false;
};

// Times `project` and `reference` in the same rounds, alternating which goes first, and prints
// one line "RATIO <name> ..." with the median of the per-round ratios, their quartiles and
// extremes, and whether the median is at or under `goal`. `prepare`, when given, runs untimed
// before every timed call of either side (fresh state for work that changes it).
RatioResult compare(const std::string& name, double goal, const std::function<void()>& project,
                    const std::function<void()>& reference, RatioOptions options = {},
                    const std::function<void()>& prepare = nullptr);

// A figure measured, not timed in rounds (a size at one catalogue against another, a count
// against its allowance): prints a RATIO line whose median and quartiles are `ratio`, `q1` and
// `q3`, with `project` and `reference` the two values compared, in `unit` ("us" when empty), and
// answers whether the ratio is at or under `goal`. Nothing is printed for a case not selected.
bool reportFigure(const std::string& name, double goal, double ratio, double q1, double q3, double project,
                  double reference, const std::string& unit);

// Whether MOREKA_BENCH_CASE selects the case `name` (every case when it is not set).
bool isSelected(const std::string& name);

// Prints a line that the summary carries beside the ratios ("NOTE <name> <text>").
void note(const std::string& name, const std::string& text);

// Keeps a value alive so the work producing it is not optimised away.
void keep(const void* p);

}  // namespace benchsupport
