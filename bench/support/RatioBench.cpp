/*
 * Times two pieces of work against each other and prints the ratio with its spread. A comparison
 * first calls both sides once, which warms them and gives the time used to choose the repeats. It
 * then takes one sample of each side per round and sums up the per-round ratios by quantiles.
 * Environment variables can filter the cases and override the rounds and the sample length.
 */
#include "bench/support/RatioBench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace benchsupport {

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Seconds per call of `work`, repeated `repeats` times (prepare untimed before each call).
double timeSample(const std::function<void()>& work, const std::function<void()>& prepare, int repeats) {
    // With nothing to prepare, the clock is read once around the whole loop, so its cost is spread
    // over the repeats. Otherwise each call is timed alone to leave the preparation out.
    if (!prepare) {
        const auto start = Clock::now();
        for (int i = 0; i < repeats; ++i) work();
        return seconds(start, Clock::now()) / repeats;
    }
    double total = 0;
    for (int i = 0; i < repeats; ++i) {
        prepare();
        const auto start = Clock::now();
        work();
        total += seconds(start, Clock::now());
    }
    return total / repeats;
}

// Repeats so that one sample of the slower side lasts about `target` seconds.
int repeatsFor(double perCall, double target) {
    // A call too short for the clock to see would divide by zero, so it gets a fixed count.
    // Otherwise 0.02 s over 0.003 s per call gives 6 repeats, and a call longer than the target
    // runs once.
    if (perCall <= 0) return 1000;
    return int(std::clamp(target / perCall, 1.0, 1e7));
}

// Interpolates between the two nearest sorted values. With 20 values and q = 0.25 the position is
// 4.75, so the result is a quarter of v[4] plus three quarters of v[5]. `v` must not be empty; it
// is a copy, so sorting leaves the caller's order alone.
double quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    const double at = q * double(v.size() - 1);
    const size_t i = size_t(at);
    const double f = at - double(i);
    return i + 1 < v.size() ? v[i] * (1 - f) + v[i + 1] * f : v[i];
}

// An unset or empty variable gives the fallback, while text without a leading number gives 0.
int envInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

}  // namespace

// MOREKA_BENCH_CASE, when set, runs (and prints) only the cases whose name contains it.
bool isSelected(const std::string& name) {
    const char* only = std::getenv("MOREKA_BENCH_CASE");
    return !only || !*only || name.find(only) != std::string::npos;
}

RatioResult compare(const std::string& name, double goal, const std::function<void()>& project,
                    const std::function<void()>& reference, RatioOptions options,
                    const std::function<void()>& prepare) {
    // The result of a skipped case is all zeros with `met` false, so it can't be told from a
    // missed goal by `met` alone.
    if (!isSelected(name)) return RatioResult{};
    const int rounds = std::max(5, envInt("MOREKA_BENCH_ROUNDS", options.rounds));
    const int sampleMs = envInt("MOREKA_BENCH_SAMPLE_MS", 0);
    if (sampleMs > 0) options.sampleSeconds = sampleMs / 1000.0;

    // Warm both sides once, then size the samples on the slower one.
    int repeats = options.fixedRepeats;
    {
        const double p = timeSample(project, prepare, 1), r = timeSample(reference, prepare, 1);
        // Sized on the slower side: at 1 ms and 4 ms per call and a 20 ms target both sides repeat
        // 5 times, and the faster one's samples last just 5 ms.
        if (repeats <= 0) repeats = repeatsFor(std::max(p, r), options.sampleSeconds);
    }
    std::vector<double> ratios, projectTimes, referenceTimes;
    for (int round = 0; round < rounds; ++round) {
        double p, r;
        // Alternating the order cancels a drift within the round (turbo, caches, neighbours).
        if (round % 2 == 0) {
            p = timeSample(project, prepare, repeats);
            r = timeSample(reference, prepare, repeats);
        } else {
            r = timeSample(reference, prepare, repeats);
            p = timeSample(project, prepare, repeats);
        }
        projectTimes.push_back(p);
        referenceTimes.push_back(r);
        // Dividing within the round lets a slowdown that hits both sides largely cancel out, which
        // a ratio of the two overall medians would not ensure.
        ratios.push_back(r > 0 ? p / r : 0);
    }
    RatioResult out;
    out.median = quantile(ratios, 0.5);
    out.q1 = quantile(ratios, 0.25);
    out.q3 = quantile(ratios, 0.75);
    out.low = quantile(ratios, 0);
    out.high = quantile(ratios, 1);
    out.projectSeconds = quantile(projectTimes, 0.5);
    out.referenceSeconds = quantile(referenceTimes, 0.5);
    out.met = out.median <= goal;
    std::printf(
        "RATIO %s median=%.3f iqr=%.3f..%.3f range=%.3f..%.3f goal<=%.2f project_us=%.3f reference_us=%.3f "
        "rounds=%d repeats=%d %s\n",
        name.c_str(), out.median, out.q1, out.q3, out.low, out.high, goal, out.projectSeconds * 1e6,
        out.referenceSeconds * 1e6, rounds, repeats, out.met ? "met" : "NOT-met");
    std::fflush(stdout);
    return out;
}

bool reportFigure(const std::string& name, double goal, double ratio, double q1, double q3, double project,
                  double reference, const std::string& unit) {
    const bool met = ratio <= goal;
    // The goal is judged before the filter, so the caller gets the true answer even when nothing
    // is printed.
    if (!isSelected(name)) return met;
    std::printf(
        "RATIO %s median=%.3f iqr=%.3f..%.3f range=%.3f..%.3f goal<=%.2f project_us=%.3f reference_us=%.3f "
        "rounds=1 repeats=1 unit=%s %s\n",
        name.c_str(), ratio, q1, q3, q1, q3, goal, project, reference, unit.empty() ? "us" : unit.c_str(),
        met ? "met" : "NOT-met");
    std::fflush(stdout);
    return met;
}

void note(const std::string& name, const std::string& text) {
    if (!isSelected(name)) return;
    std::printf("NOTE %s %s\n", name.c_str(), text.c_str());
    std::fflush(stdout);
}

// The empty asm takes the pointer and claims to touch memory, so the compiler must assume the data
// behind it is read and keep the writes. It adds no work of its own.
void keep(const void* p) { asm volatile("" : : "g"(p) : "memory"); }

}  // namespace benchsupport
