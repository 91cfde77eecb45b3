// 50 packages of about 200 KiB fetched, unpacked and checked by DataBase::downLoadRes, beside
// curl + unzip + md5sum of the same files run in parallel, against one real dev server on
// loopback in the same rounds. Goal: no slower than the tools (ratio <= 1).
#include <minizip/zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/support/RatioBench.h"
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

}  // namespace

int main() {
    testsupport::setUpHeadlessEngine();
    Fixture& f = fixture();
    if (!f.server->running()) {
        std::fprintf(stderr, "dev server: %s\n", f.server->error().c_str());
        return 1;
    }
    testsupport::TempDir dir;
    engine::FileUtils::getInstance()->setWritablePath(dir.path());
    std::filesystem::create_directories(dir.path() + "database");
    DataBase* db = DataBase::GetInstance();
    for (int pid = 1; pid <= kPackages; ++pid) db->insertData(std::to_string(pid), f.md5s[pid - 1], f.url(pid));
    engine::Node* host = engine::Node::create();
    host->retain();

    testsupport::TempDir toolsDir;
    // One shell job per package, all at once, like the download jobs; each package unpacks into
    // a folder of its own as the module's do, and the round fails unless every job finished.
    const std::string n = std::to_string(kPackages);
    const std::string script =
        "cd '" + toolsDir.path() + "' && for i in $(seq 1 " + n + "); do (curl -s -f -o $i.zip " + f.server->baseUrl() +
        "/comm/res/$i.zip && mkdir -p out/$i && unzip -q -o $i.zip -d out/$i && md5sum $i.zip > $i.md5 && rm $i.zip) & "
        "done; wait; test $(ls | grep -c '[.]md5$') -eq " +
        n;
    int failures = 0;
    // Removing the folders makes every package due again; the tools start from an empty folder.
    auto prepare = [&] {
        std::filesystem::remove_all(dir.path() + "AnimatonData");
        std::filesystem::remove_all(toolsDir.path());
        std::filesystem::create_directories(toolsDir.path());
    };
    benchsupport::RatioOptions options;
    options.rounds = 7;
    options.fixedRepeats = 1;
    benchsupport::compare(
        "download_res_50_packages_vs_curl_unzip_md5sum", 1.0,
        [&] {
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
        },
        [&] {
            if (std::system(script.c_str()) != 0) ++failures;
        },
        options, prepare);
    testsupport::waitUntil([] { return DataManager::activeWorkers() == 0; }, 30.0);
    host->release();
    db->closeDataBase();
    if (failures) {
        std::fprintf(stderr, "%d packages or tool runs failed\n", failures);
        return 1;
    }
    return 0;
}
