// Cost of the guarded JSON reader (size cap, nesting limit, encoding check, iterative parse, no
// infinities or lone surrogates) beside the plain RapidJSON parse that replies and exports went
// through before, on the same texts made here: a 2 MB reply of the dress list's shape and a 2 MB
// armature export. Each round parses the text once each way, the order alternating, and the
// figure is the median of the per-round ratios (guarded / plain).
//   bench_JsonReaderBench [--benchmark_...]    rounds: MOREKA_BENCH_ROUNDS (default 41)
// Goal: at most 1.10x on both texts.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/base/JsonReader.h"

namespace {

constexpr size_t kTextBytes = 2u << 20;

// Dresses as the list request answers them, until the text reaches 2 MB.
std::string reply() {
    std::string text = "{\"code\":0,\"data\":[";
    for (int i = 0; text.size() < kTextBytes; ++i) {
        if (i) text += ",";
        const std::string id = std::to_string(1000 + i);
        text += "{\"pid\":" + id + ",\"fid\":" + std::to_string(i % 12) + ",\"coin\":" + std::to_string(i * 7 % 500) +
                ",\"diamond\":" + std::to_string(i % 3) + ",\"discount\":0.85,\"forever\":" + std::to_string(i % 2) +
                ",\"vtime\":30,\"pname\":\"\\u7ea2\\u5e3d\\u5b50 " + id + "\",\"iconUrl\":\"/icon/" + id +
                ".png\",\"resUrl\":\"/res/" + id + ".zip\",\"md5\":\"0123456789abcdef0123456789abcdef\"}";
    }
    return text + "]}";
}

// One armature whose bones each have a track of eased keys, until the text reaches 2 MB.
std::string armatureExport() {
    std::string bones, tracks;
    for (int i = 0; bones.size() + tracks.size() < kTextBytes; ++i) {
        const std::string name = "b" + std::to_string(i);
        if (i) bones += ",", tracks += ",";
        bones += "{\"name\":\"" + name + "\",\"parent\":\"" + (i ? "b" + std::to_string((i - 1) / 2) : "") +
                 "\",\"x\":10.25,\"y\":-5.5,\"cX\":1.0,\"cY\":1.0,\"kX\":0.1,\"kY\":-0.1,\"z\":" + std::to_string(i) +
                 ",\"display_data\":[{\"name\":\"" + name +
                 ".png\",\"displayType\":0,\"skin_data\":[{\"x\":1.5,"
                 "\"y\":2.5,\"cX\":1,\"cY\":1,\"kX\":0,\"kY\":0}]}]}";
        tracks += "{\"name\":\"" + name + "\",\"dl\":0,\"frame_data\":[";
        for (int k = 0; k < 8; ++k) {
            if (k) tracks += ",";
            tracks += "{\"fi\":" + std::to_string(k * 3) + ",\"x\":" + std::to_string(k * 0.75) +
                      ",\"kX\":0.3141592,\"kY\":-0.3141592,\"cX\":1.125,\"twE\":3,\"color\":{\"a\":200,\"r\":255,"
                      "\"g\":128,\"b\":64}}";
        }
        tracks += "]}";
    }
    return "{\"content_scale\":1.0,\"armature_data\":[{\"name\":\"bench\",\"version\":1.6,\"bone_data\":[" + bones +
           "]}],\"animation_data\":[{\"name\":\"bench\",\"mov_data\":[{\"name\":\"run\",\"dr\":24,\"lp\":true,"
           "\"sc\":1,\"mov_bone_data\":[" +
           tracks + "]}]}]}";
}

double seconds(const std::chrono::steady_clock::time_point& start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double guardedParse(const std::string& text) {
    const auto start = std::chrono::steady_clock::now();
    rapidjson::Document doc;
    if (engine::JsonReader::parse(text, doc)) std::abort();
    benchmark::DoNotOptimize(doc.IsObject());
    return seconds(start);
}

// What the reply parse and the export reader did before the guarded reader.
double plainParse(const std::string& text) {
    const auto start = std::chrono::steady_clock::now();
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError()) std::abort();
    benchmark::DoNotOptimize(doc.IsObject());
    return seconds(start);
}

struct Figures {
    double medianRatio = 0, guardedMs = 0, plainMs = 0;
};
std::map<std::string, Figures>& figures() {
    static std::map<std::string, Figures> f;
    return f;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void compare(benchmark::State& state, const std::string& name, const std::string& text) {
    std::vector<double> ratios, guarded, plain;
    for (auto _ : state) {
        // Alternate which goes first, so that neither always meets a warm cache.
        double g, p;
        if (ratios.size() % 2 == 0) {
            g = guardedParse(text);
            p = plainParse(text);
        } else {
            p = plainParse(text);
            g = guardedParse(text);
        }
        state.SetIterationTime(g);
        ratios.push_back(g / p);
        guarded.push_back(g);
        plain.push_back(p);
    }
    Figures& f = figures()[name];
    f.medianRatio = median(ratios);
    f.guardedMs = median(guarded) * 1e3;
    f.plainMs = median(plain) * 1e3;
    state.counters["ratio"] = f.medianRatio;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

int rounds() {
    const char* env = std::getenv("MOREKA_BENCH_ROUNDS");
    const int n = env ? std::atoi(env) : 0;
    return n > 0 ? n : 41;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const std::string replyText = reply(), exportText = armatureExport();
    std::printf("texts: reply %zu bytes, armature export %zu bytes; %d rounds\n", replyText.size(), exportText.size(),
                rounds());
    benchmark::RegisterBenchmark("GuardedVsPlain/reply", [&](benchmark::State& s) { compare(s, "reply", replyText); })
        ->UseManualTime()
        ->Iterations(rounds())
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("GuardedVsPlain/armature_export",
                                 [&](benchmark::State& s) { compare(s, "armature export", exportText); })
        ->UseManualTime()
        ->Iterations(rounds())
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    for (const auto& [name, f] : figures()) {
        std::printf("%-16s guarded %.2f ms, plain %.2f ms (medians); median ratio %.3fx  goal <= 1.10x: %s\n",
                    name.c_str(), f.guardedMs, f.plainMs, f.medianRatio, f.medianRatio <= 1.10 ? "met" : "NOT met");
    }
    benchmark::Shutdown();
    return 0;
}
