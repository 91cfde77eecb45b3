// 50 packages of about 200 KiB fetched, unpacked and checked by DataBase::downLoadRes, beside
// curl + unzip + md5sum of the same files run in parallel, against one real dev server on
// loopback in the same run. Goal: no slower than the tools.
#include <benchmark/benchmark.h>
#include <minizip/zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/base/FileUtils.h"
#include "engine/node/Node.h"
#include "src/common/MKSettings.h"
#include "src/net/MD5.h"
#include "src/resource/DataBase.h"
#include "src/resource/DataManager.h"
#include "tests/support/DevServer.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int kPackages = 50;

// Bytes that compress about as well as pictures and atlases do (not at all, mostly).
std::string packageBytes(size_t length, unsigned seed) {
    std::string bytes(length, '\0');
    unsigned state = seed * 2654435761u + 7;
    for (size_t i = 0; i < length; ++i) {
        state = state * 1103515245u + 12345u;
        bytes[i] = (i % 8 == 0) ? ' ' : static_cast<char>(state >> 16);
    }
    return bytes;
}

// A package "<pid>/skin.xml", "<pid>/item.png", "<pid>/item.plist" of about 200 KiB.
std::string writePackage(const std::string& path, int pid) {
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    auto add = [&](const std::string& name, const std::string& data) {
        zip_fileinfo info = {};
        zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION);
        zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size()));
        zipCloseFileInZip(zip);
    };
    std::string dir = std::to_string(pid) + "/";
    add(dir + "skin.xml", "<skin pid=\"" + std::to_string(pid) + "\"/>");
    add(dir + "item.png", packageBytes(190 * 1024, pid));
    add(dir + "item.plist", packageBytes(12 * 1024, pid + 1000));
    zipClose(zip, nullptr);
    return MD5::fileMd5(path.c_str());
}

// The content folder and the running server, shared by both benchmarks of the run.
struct Fixture {
    testsupport::TempDir content;
    std::unique_ptr<testsupport::DevServer> server;
    std::vector<std::string> md5s;

    Fixture() {
        testsupport::DevContentFixture fixture(content.path());
        std::filesystem::create_directories(content.path() + "comm/res");
        for (int pid = 1; pid <= kPackages; ++pid)
            md5s.push_back(writePackage(content.path() + "comm/res/" + std::to_string(pid) + ".zip", pid));
        fixture.write();
        server = std::make_unique<testsupport::DevServer>(content.path());
    }
    std::string url(int pid) const { return server->baseUrl() + "/comm/res/" + std::to_string(pid) + ".zip"; }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_DownLoadRes(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.server->running()) {
        state.SkipWithError(f.server->error().c_str());
        return;
    }
    testsupport::TempDir dir;
    engine::FileUtils::getInstance()->setWritablePath(dir.path());
    std::filesystem::create_directories(dir.path() + "database");
    DataBase* db = DataBase::GetInstance();
    for (int pid = 1; pid <= kPackages; ++pid) db->insertData(std::to_string(pid), f.md5s[pid - 1], f.url(pid));
    engine::Node* host = engine::Node::create();
    host->retain();
    int failures = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Removing the folders makes every package due again.
        std::filesystem::remove_all(dir.path() + "AnimatonData");
        state.ResumeTiming();
        int answered = 0;
        for (int pid = 1; pid <= kPackages; ++pid) {
            db->downLoadRes(
                std::to_string(pid),
                [&](std::string path) {
                    ++answered;
                    if (path.empty()) ++failures;
                },
                host);
        }
        testsupport::waitUntil([&] { return answered == kPackages; }, 60.0);
    }
    testsupport::waitUntil([] { return DataManager::activeWorkers() == 0; }, 30.0);
    host->release();
    db->closeDataBase();
    if (failures) state.SkipWithError("a package failed");
    state.SetItemsProcessed(state.iterations() * kPackages);
}

void BM_CurlUnzipMd5sum(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.server->running()) {
        state.SkipWithError(f.server->error().c_str());
        return;
    }
    testsupport::TempDir dir;
    // One shell job per package, all at once, like the download jobs; each package unpacks into
    // a folder of its own as the module's do, and the round fails unless every job finished.
    std::string n = std::to_string(kPackages);
    std::string script =
        "cd '" + dir.path() + "' && for i in $(seq 1 " + n + "); do (curl -s -f -o $i.zip " + f.server->baseUrl() +
        "/comm/res/$i.zip && mkdir -p out/$i && unzip -q -o $i.zip -d out/$i && md5sum $i.zip > $i.md5 && rm $i.zip) & "
        "done; wait; test $(ls | grep -c '[.]md5$') -eq " +
        n;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directories(dir.path());
        state.ResumeTiming();
        if (std::system(script.c_str()) != 0) state.SkipWithError("the tools failed");
    }
    state.SetItemsProcessed(state.iterations() * kPackages);
}

}  // namespace

BENCHMARK(BM_DownLoadRes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_CurlUnzipMd5sum)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

int main(int argc, char** argv) {
    testsupport::setUpHeadlessEngine();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
