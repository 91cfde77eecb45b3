// Cost of playing armatures: 100 armatures of 30 bones, each bone animated by three eased keys
// of a looping movement, updated frame by frame at 24 frames per second. Prints microseconds
// per bone per frame (pose, world transform and events).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"

namespace {

constexpr int kArmatures = 100;
constexpr int kBones = 30;

// A tree of 30 bones (each bone's parent is bone (i − 1) / 2) with one looping movement.
std::string benchExport() {
    std::string bones, tracks;
    for (int i = 0; i < kBones; ++i) {
        const std::string name = "b" + std::to_string(i);
        const std::string parent = i == 0 ? "" : "b" + std::to_string((i - 1) / 2);
        bones += std::string(i ? "," : "") + "{\"name\":\"" + name + "\",\"parent\":\"" + parent +
                 "\",\"x\":10.0,\"y\":5.0,\"cX\":1.0,\"cY\":1.0,\"kX\":0.1,\"kY\":-0.1,\"z\":" + std::to_string(i) +
                 "}";
        tracks += std::string(i ? "," : "") + "{\"name\":\"" + name + "\",\"frame_data\":[" +
                  "{\"fi\":0,\"x\":0.0,\"kX\":0.0,\"kY\":0.0,\"twE\":3}," +
                  "{\"fi\":12,\"x\":4.0,\"cX\":1.2,\"kX\":0.5,\"kY\":-0.5,\"twE\":3" +
                  (i % 10 == 0 ? ",\"evt\":\"step\"" : "") + ",\"color\":{\"a\":200,\"r\":255,\"g\":200,\"b\":200}}," +
                  "{\"fi\":24,\"x\":0.0,\"kX\":0.0,\"kY\":0.0}]}";
    }
    return "{\"armature_data\":[{\"name\":\"bench\",\"version\":1.6,\"bone_data\":[" + bones +
           "]}],\"animation_data\":[{\"name\":\"bench\",\"mov_data\":[{\"name\":\"run\",\"dr\":24,\"lp\":true,"
           "\"to\":0,\"sc\":0.4,\"mov_bone_data\":[" +
           tracks + "]}]}]}";
}

std::vector<engine::Armature*>& armatures() {
    static std::vector<engine::Armature*> list = [] {
        char folder[] = "/tmp/moreka-armature-bench-XXXXXX";
        std::vector<engine::Armature*> made;
        if (!mkdtemp(folder)) return made;
        const std::string path = std::string(folder) + "/bench.ExportJson";
        std::ofstream(path) << benchExport();
        if (!engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(path)) return made;
        std::remove(path.c_str());
        std::remove(folder);
        for (int i = 0; i < kArmatures; ++i) {
            engine::Armature* a = engine::Armature::create("bench");
            if (!a) break;
            a->retain();
            a->getAnimation()->setFrameEventCallFunc([](engine::Bone*, const std::string&, int, int) {});
            a->getAnimation()->play("run");
            made.push_back(a);
        }
        return made;
    }();
    return list;
}

void BM_UpdateArmatures(benchmark::State& state) {
    auto& list = armatures();
    if (list.size() != size_t(kArmatures)) {
        state.SkipWithError("could not build the armatures");
        return;
    }
    for (auto _ : state) {
        for (engine::Armature* a : list) a->update(1.0f / 24.0f);
        benchmark::DoNotOptimize(list.front()->getBone("b29")->getWorldInfo());
    }
}
BENCHMARK(BM_UpdateArmatures)->Unit(benchmark::kMicrosecond);

// The console report plus one line per run in the unit that matters here.
class PerBoneReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Adjusted CPU time is per iteration (one frame of every armature) in the run's unit.
            const double perFrameUs = run.GetAdjustedCPUTime() * 1e6 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            std::printf("%s: %.4f us per bone per frame (%d armatures x %d bones)\n", run.benchmark_name().c_str(),
                        perFrameUs / (kArmatures * kBones), kArmatures, kBones);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    PerBoneReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
