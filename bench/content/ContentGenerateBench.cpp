// Cost of generating the content, as every build does: the standard application and server
// trees, and a synthetic catalogue of 1000 dresses. Prints seconds per run against the
// one-minute budget of a build step (a budget, not a reference program: there is none to run).
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/RatioBench.h"
#include "content/ContentGenerator.h"

namespace {

constexpr double kBudgetSeconds = 60;

// Median seconds of `runs` generations into a fresh folder each; negative on failure.
double generateSeconds(int scale, int runs, content::GenerateReport& report) {
    std::vector<double> seconds;
    for (int i = 0; i < runs; ++i) {
        char folder[] = "/tmp/moreka-content-bench-XXXXXX";
        if (!mkdtemp(folder)) return -1;
        const auto start = std::chrono::steady_clock::now();
        report = content::ContentGenerator::generate(folder, scale);
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        if (!report.error.empty()) return -1;
    }
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}

void measure(const char* name, int scale, int runs) {
    content::GenerateReport report;
    const double s = generateSeconds(scale, runs, report);
    char text[200];
    if (s < 0) {
        std::snprintf(text, sizeof text, "failed: %s", report.error.c_str());
    } else {
        std::snprintf(text, sizeof text,
                      "%.2f s per run (median of %d), %.3f of the %.0f s budget: %s; %d files, %.2f MB", s, runs,
                      s / kBudgetSeconds, kBudgetSeconds, s <= kBudgetSeconds ? "met" : "NOT met", int(report.files),
                      report.bytes / 1048576.0);
    }
    benchsupport::note(name, text);
}

}  // namespace

int main() {
    measure("content.generate.standard", 0, 5);
    measure("content.generate.scaled1000", 1000, 1);
    return 0;
}
