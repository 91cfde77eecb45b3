// Throughput of the reply codec's decode and of MD5, next to coreutils base64 -d and
// openssl dgst -md5 on the same input, generated for the run in a temporary folder.
//   bench_CodecBench [--benchmark_...]      input size: MOREKA_BENCH_MIB (default 256)
// Goals: decode at least as fast as coreutils; MD5 at least 0.8 of OpenSSL.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "src/net/MD5.h"
#include "src/net/MKBase64.h"

namespace {

struct Input {
    std::string folder;
    std::string rawPath;      // random bytes without zero bytes
    std::string encodedPath;  // the same bytes in the reply codec's text form
    size_t rawSize = 0;
    size_t encodedSize = 0;
};

Input& input() {
    static Input in;
    return in;
}

// Best seconds per case, for the ratios printed at the end.
std::map<std::string, double>& best() {
    static std::map<std::string, double> times;
    return times;
}

void note(const std::string& name, double seconds) {
    auto it = best().find(name);
    if (it == best().end() || seconds < it->second) best()[name] = seconds;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string bytes(static_cast<size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(&bytes[0], static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

std::string firstWordOf(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "";
    char line[512] = {0};
    std::string out = fgets(line, sizeof line, pipe) ? line : "";
    pclose(pipe);
    // "MD5(stdin)= <hex>" or "<hex>  -"
    size_t eq = out.find("= ");
    if (eq != std::string::npos) out = out.substr(eq + 2);
    return out.substr(0, out.find_first_of(" \n"));
}

bool prepare(size_t mib) {
    char folder[] = "/tmp/moreka-codec-bench-XXXXXX";
    if (!mkdtemp(folder)) return false;
    Input& in = input();
    in.folder = folder;
    in.rawPath = in.folder + "/raw.bin";
    in.encodedPath = in.folder + "/encoded.txt";
    in.rawSize = mib << 20;

    std::string raw(in.rawSize, '\0');
    uint64_t x = 0x9e3779b97f4a7c15ULL;
    for (size_t i = 0; i < raw.size(); ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        unsigned char c = static_cast<unsigned char>(x >> 24);
        raw[i] = static_cast<char>(c ? c : 1);  // the decoder hands on text: no zero bytes
    }
    std::string encoded = IDSSingleton<MKBase64>::GetInstance()->encode(raw);
    in.encodedSize = encoded.size();
    std::ofstream(in.rawPath, std::ios::binary).write(raw.data(), static_cast<std::streamsize>(raw.size()));
    std::ofstream(in.encodedPath, std::ios::binary).write(encoded.data(), static_cast<std::streamsize>(encoded.size()));

    // The tools agree with us on the same files: same alphabet, same digest.
    std::string ours = MD5(raw).toString();
    std::string theirs = firstWordOf("base64 -d '" + in.encodedPath + "' | md5sum");
    std::string openssl = firstWordOf("openssl dgst -md5 < '" + in.rawPath + "'");
    std::printf("input %zu MiB raw, %zu bytes encoded; md5 ours %s, base64 -d|md5sum %s, openssl %s\n", mib,
                in.encodedSize, ours.c_str(), theirs.c_str(), openssl.c_str());
    if (ours != theirs || ours != openssl) std::printf("WARNING: digests differ\n");
    return true;
}

void cleanUp() {
    Input& in = input();
    if (in.folder.empty()) return;
    unlink(in.rawPath.c_str());
    unlink(in.encodedPath.c_str());
    rmdir(in.folder.c_str());
}

double secondsOf(const std::function<void()>& work) {
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void runTimed(benchmark::State& state, const std::string& name, size_t bytes, const std::function<void()>& work) {
    for (auto _ : state) {
        double s = secondsOf(work);
        state.SetIterationTime(s);
        note(name, s);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

// The module decodes bodies already in memory.
void BM_MKBase64Decode(benchmark::State& state) {
    std::string text = readFile(input().encodedPath);
    runTimed(state, "decode ours", input().encodedSize, [&] {
        std::string bytes = IDSSingleton<MKBase64>::GetInstance()->decode(text);
        benchmark::DoNotOptimize(bytes.data());
    });
}

// The same, reading the file first as the tool does.
void BM_MKBase64DecodeFromFile(benchmark::State& state) {
    runTimed(state, "decode ours from file", input().encodedSize, [] {
        std::string text = readFile(input().encodedPath);
        std::string bytes = IDSSingleton<MKBase64>::GetInstance()->decode(text);
        benchmark::DoNotOptimize(bytes.data());
    });
}

void BM_CoreutilsBase64Decode(benchmark::State& state) {
    std::string command = "base64 -d '" + input().encodedPath + "' > /dev/null";
    runTimed(state, "decode coreutils", input().encodedSize, [&] {
        if (std::system(command.c_str()) != 0) state.SkipWithError("base64 -d failed");
    });
}

void BM_MD5File(benchmark::State& state) {
    runTimed(state, "md5 ours", input().rawSize, [] {
        std::string digest = MD5::fileMd5(input().rawPath.c_str());
        benchmark::DoNotOptimize(digest.data());
    });
}

void BM_OpensslMd5(benchmark::State& state) {
    std::string command = "openssl dgst -md5 '" + input().rawPath + "' > /dev/null";
    runTimed(state, "md5 openssl", input().rawSize, [&] {
        if (std::system(command.c_str()) != 0) state.SkipWithError("openssl failed");
    });
}

void ratio(const char* what, const char* ours, const char* theirs, double goal) {
    auto a = best().find(ours), b = best().find(theirs);
    if (a == best().end() || b == best().end()) return;
    double r = b->second / a->second;  // throughput of ours relative to theirs
    std::printf("%-28s %.2fx (%.3f s vs %.3f s)  goal >= %.1fx: %s\n", what, r, a->second, b->second, goal,
                r >= goal ? "met" : "NOT met");
}

}  // namespace

BENCHMARK(BM_MKBase64Decode)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MKBase64DecodeFromFile)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoreutilsBase64Decode)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MD5File)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpensslMd5)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    const char* size = std::getenv("MOREKA_BENCH_MIB");
    size_t mib = size ? std::strtoul(size, nullptr, 10) : 256;
    benchmark::Initialize(&argc, argv);
    if (!prepare(mib ? mib : 256)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    ratio("decode vs coreutils base64", "decode ours", "decode coreutils", 1.0);
    ratio("decode+read vs coreutils", "decode ours from file", "decode coreutils", 1.0);
    ratio("MD5 vs openssl dgst -md5", "md5 ours", "md5 openssl", 0.8);
    cleanUp();
    benchmark::Shutdown();
    return 0;
}
