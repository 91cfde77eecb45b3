// Cost of generating the content, as every build does: the standard application and server
// trees, and a synthetic catalogue of 1000 dresses. Prints seconds per run against the
// one-minute budget of a build step.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "content/ContentGenerator.h"

namespace {

constexpr double kBudgetSeconds = 60;

void generateInto(benchmark::State& state, int scale) {
    char folder[] = "/tmp/moreka-content-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    content::GenerateReport report;
    for (auto _ : state) report = content::ContentGenerator::generate(folder, scale);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    if (!report.error.empty()) state.SkipWithError(report.error.c_str());
    state.counters["files"] = double(report.files);
    state.counters["MB"] = report.bytes / 1048576.0;
}

void BM_GenerateStandard(benchmark::State& state) { generateInto(state, 0); }
BENCHMARK(BM_GenerateStandard)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GenerateScaled1000(benchmark::State& state) { generateInto(state, 1000); }
BENCHMARK(BM_GenerateScaled1000)->Unit(benchmark::kMillisecond)->Iterations(1);

class BudgetReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            std::printf("%s: %.2f s per run, %.3f of the %.0f s budget\n", run.benchmark_name().c_str(), seconds,
                        seconds / kBudgetSeconds, kBudgetSeconds);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    BudgetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
