// The resource bootstrap and downloads run in a child process (this test binary started again
// in a child mode) that is killed at seeded moments or left to exit with downloads in flight.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "engine/base/FileUtils.h"
#include "engine/node/Node.h"
#include "src/common/MKSettings.h"
#include "src/common/SqliteDatabase.h"
#include "src/net/MD5.h"
#include "src/net/MKBase64.h"
#include "src/net/MKHttpClient.h"
#include "src/resource/DataBase.h"
#include "src/resource/DataManager.h"
#include "src/resource/MKHttpBaseAction.h"
#include "src/resource/PngDataBase.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ModuleQuiet.h"
#include "tests/support/ResourceTestFixture.h"
#include "tests/support/ServerSettings.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC announces the sanitizers with macros, Clang through __has_feature. The second test is nested
// because a compiler without __has_feature could not parse it in the same condition. The flag
// loosens the exit bound, skips the no-thread test and cuts the kill test from 10 cycles to 3.
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

void useAccount(const std::string& serverUrl) { testsupport::useReferenceServer(serverUrl); }

// Empty fields in the middle are kept, but a trailing empty one is dropped because getline finds
// nothing after the last separator: "a||b" gives three parts, "a|b|" gives two, and an empty text
// gives none.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
    return parts;
}

// Child mode "exit-in-flight": starts one download per URL, waits until each has begun, and
// returns from main with the workers still running.
int exitInFlightChild(const std::vector<std::string>& args) {
    // Needs the writable folder and at least one URL. The folder must end with a slash, since
    // "downloads/" is appended to it directly.
    if (args.size() < 2) return 90;
    engine::FileUtils::getInstance()->setWritablePath(args[0]);
    engine::Node* host = engine::Node::create();
    // Holds the host through the frames stepped below, so that the release near the end is what
    // lets the jobs go.
    host->retain();
    std::vector<DataManager*> jobs;
    for (size_t i = 1; i < args.size(); ++i) {
        DataManager* job = DataManager::create(args[i], args[0] + "downloads/", nullptr, nullptr, nullptr);
        host->addChild(job);
        job->update();
    }
    auto start = std::chrono::steady_clock::now();
    // The time is fixed and nothing is checked here; the parent reads the printed worker count and
    // fails unless it is 4.
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(700)) {
        testsupport::stepFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::printf("exiting with %d workers\n", testsupport::downloadJobsBusy());
    // The parent polls for this line and starts its clock on it. Left in the buffer, the text
    // would come out only during the exit that is to be measured.
    std::fflush(stdout);
    // The jobs go with their host while their workers still run, as when the app is closed.
    host->release();
    return 0;
}

// How long a "resources" child waits for its answers, and its parent for the child.
constexpr int kChildSeconds = 90;
// The parent allows 90 + 30 = 120 s, so a stuck child reaches its own limit first and can print
// what it was waiting for before it ends with 92.
constexpr double kChildWaitSeconds = kChildSeconds + 30.0;

// Child mode "resources": the bootstrap, the dress packages and the icons of the arguments
// ("dress|key|md5|url", "icon|key|version|url"), run until everything has answered. Prints
// "complete" and ends with 0 when nothing failed.
int resourcesChild(const std::vector<std::string>& args) {
    // The exit codes tell the cases apart: 90 too few arguments, 91 a malformed job, 92 out of
    // time, 2 for failed answers and 0 for success.
    if (args.size() < 2) return 90;
    engine::FileUtils::getInstance()->setWritablePath(args[0]);
    useAccount(args[1]);
    int failures = 0;
    size_t expected = 0, answered = 0;
    MKHttpBaseAction* bootstrap = IDSSingleton<MKHttpBaseAction>::GetInstance();
    // A result of 0 counts as a failure, any other value as success. The notifier is set before
    // the bootstrap starts so that no result is missed.
    bootstrap->setNotifier([&](int result) { failures += result ? 0 : 1; });
    bootstrap->HttpForBaseAction();
    // Queued requests answer in order: once this one is back, the list has been handled.
    bool listHandled = false;
    // Both callbacks set the flag, so an error on this request cannot keep the loop below waiting
    // until its time runs out. It marks only the place in the queue and counts no failure itself.
    IDSSingleton<MKHttpClient>::GetInstance()->getRequest([&](std::string&) { listHandled = true; },
                                                          bootstrap->requestUrl(), false, true,
                                                          [&](int) { listHandled = true; });
    engine::Node* host = engine::Node::create();
    host->retain();
    for (size_t i = 2; i < args.size(); ++i) {
        std::vector<std::string> f = split(args[i], '|');
        // An empty last field also ends here, because split drops it and leaves three parts.
        if (f.size() != 4) return 91;
        ResourceTable* store = f[0] == "dress" ? static_cast<ResourceTable*>(DataBase::GetInstance())
                                               : static_cast<ResourceTable*>(PngDataBase::GetInstance());
        // The record has to be in first: downLoadRes is given only the key, not the version or the
        // URL.
        store->insertData(f[1], f[2], f[3]);
        ++expected;
        store->downLoadRes(
            f[1],
            [&](std::string path) {
                // An empty path still counts as an answer, so a failed download ends the wait and
                // is reported through the exit code.
                ++answered;
                failures += path.empty() ? 1 : 0;
            },
            host);
    }
    auto start = std::chrono::steady_clock::now();
    // Done must hold for three frames in a row. A frame that finds a job busy again, such as one
    // started by an answer just handled, puts the count back to 0. The bootstrap's own work is not
    // part of expected; only listHandled and the busy count speak for it.
    int quiet = 0;
    while (quiet < 3) {
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(kChildSeconds)) {
            // Says what it was still waiting for: a loaded machine may need longer than a quiet one.
            std::printf("gave up after %d s: list %s, %zu of %zu answered, %d download jobs busy\n", kChildSeconds,
                        listHandled ? "handled" : "not handled", answered, expected, testsupport::downloadJobsBusy());
            std::fflush(stdout);
            return 92;
        }
        testsupport::stepFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        bool done = listHandled && answered == expected && testsupport::downloadJobsBusy() == 0;
        quiet = done ? quiet + 1 : 0;
    }
    host->release();
    // With no failures the format has no placeholder and the extra argument is ignored. "complete"
    // and its newline must stay the last output, because the kill test compares the final 9
    // characters.
    std::printf(failures ? "failures %d\n" : "complete\n", failures);
    std::fflush(stdout);
    return failures ? 2 : 0;
}

// The address space this process uses now, in bytes (0 when unknown).
long long addressSpaceInUse() {
    std::ifstream status("/proc/self/status");
    // Looks for the line that starts with "VmSize:", skips those 7 characters and turns the kB
    // figure into bytes. A line with 2048 kB gives 2048 * 1024 = 2097152.
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0) return std::atoll(line.c_str() + 7) * 1024;
    return 0;
}

// Child mode "no-thread": with the address space capped just above what the process uses, no
// thread stack fits, so no download worker can be created. Starts a job per URL and prints
// "errors E successes S" once each has answered; then lifts the cap and prints "after S" for
// one more job.
int noThreadChild(const std::vector<std::string>& args) {
    if (args.size() < 2) return 90;
    engine::FileUtils::getInstance()->setWritablePath(args[0]);
    engine::Node* host = engine::Node::create();
    host->retain();
    // The job callbacks hold references to these counters, so the host is released before the
    // function returns.
    int errors = 0, successes = 0;
    auto start = [&](const std::string& jobUrl) {
        DataManager* job = DataManager::create(
            jobUrl, args[0] + "downloads/", [&](int) { ++errors; }, nullptr, [&] { ++successes; });
        host->addChild(job);
        job->update();
    };
    // Gives up after 4000 frames with 5 ms of sleep each, at least 20 s, and does not say so: the
    // printed counts show that answers are lacking. Errors and successes both count as answers.
    auto waitFor = [&](int answers) {
        for (int i = 0; i < 4000 && errors + successes < answers; ++i) {
            testsupport::stepFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    // What the first job's set-up needs (libcurl's), before the cap.
    engine::FileUtils::getInstance()->createDirectory(args[0] + "downloads/");
    rlimit before{};
    if (getrlimit(RLIMIT_AS, &before) != 0) return 93;
    // Only the soft limit is lowered. The hard limit stays as it was, which lets the process raise
    // the soft one again later without special rights.
    rlimit capped = before;
    // 2 << 20 is 2 MiB of room: enough for small allocations, but less than the default thread
    // stack, commonly 8 MiB on Linux.
    capped.rlim_cur = static_cast<rlim_t>(addressSpaceInUse() + (2 << 20));
    if (setrlimit(RLIMIT_AS, &capped) != 0) return 94;
    // The first argument is the folder, so the URLs start at index 1.
    const int jobs = static_cast<int>(args.size()) - 1;
    for (int i = 1; i <= jobs; ++i) start(args[static_cast<size_t>(i)]);
    waitFor(jobs);
    std::printf("errors %d successes %d\n", errors, successes);
    // The cap has to be lifted before the next job, which is meant to get its thread.
    if (setrlimit(RLIMIT_AS, &before) != 0) return 95;
    // Starts a fresh count, so that "after 1" can only come from the job below and not from the
    // capped round.
    errors = successes = 0;
    start(args[1]);
    waitFor(1);
    std::printf("after %d\n", successes);
    std::fflush(stdout);
    host->release();
    return 0;
}

// These tie the mode names to their functions. The names must match the ones the tests pass to
// ChildProcess.
const testsupport::ChildMode kExitInFlight("exit-in-flight", &exitInFlightChild);
const testsupport::ChildMode kNoThread("no-thread", &noThreadChild);
const testsupport::ChildMode kResources("resources", &resourcesChild);

// Adds the development account to the served content before a test starts the server. The step is
// a method of its own because KillTest replaces the content object for every cycle and has to add
// the account again.
class ProcessEndTest : public ResourceTestFixture {
protected:
    void SetUp() override {
        ResourceTestFixture::SetUp();
        addAccount();
    }
    void addAccount() { content->addDevAccount(); }
};

TEST_F(ProcessEndTest, ThreadedExitWithDownloadsInFlightEndsWithinItsBound) {
    // Large enough not to finish during the child's 700 ms: at the rates set below, 2000000 bytes
    // take 100 s at 20000 bytes per second and 400 s at 5000.
    for (int i = 0; i < 3; ++i) serve("/big/" + std::to_string(i) + ".bin", noise(2000000, 20 + i));
    serve("/big/silent.bin", noise(1000, 30));
    startServer();
    // A trickle, a body that stops half-way, and a server that says nothing at all.
    testsupport::DevServerFault slow;
    // Fault prefixes carry the /comm root, which the paths given to serve and url leave out.
    slow.prefix = "/comm/big/0.bin";
    slow.slowBytesPerSecond = 20000;
    testsupport::DevServerFault stall;
    stall.prefix = "/comm/big/1.bin";
    stall.stallMs = 20000;
    testsupport::DevServerFault silent;
    silent.prefix = "/comm/big/silent.bin";
    silent.delayMs = 20000;
    testsupport::DevServerFault slower;
    slower.prefix = "/comm/big/2.bin";
    slower.slowBytesPerSecond = 5000;
    for (const auto& f : {slow, stall, silent, slower}) ASSERT_TRUE(server->setFault(f));

    testsupport::TempDir childDir;
    // The folder comes first, then four URLs, which makes the four workers expected below.
    std::vector<std::string> args = {childDir.path()};
    for (const char* name : {"0.bin", "1.bin", "2.bin", "silent.bin"}) args.push_back(url(std::string("/big/") + name));
    testsupport::ChildProcess child("exit-in-flight", args, childDir.path());
    ASSERT_TRUE(child.started());
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls every millisecond because the moment the line is seen becomes the start of the
    // measurement. If the deadline passes first, the check below fails and shows the child's
    // output.
    while (child.out().find("exiting") == std::string::npos && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The measured time covers the release of the host, the return from main and the whole
    // teardown of the process.
    auto exiting = std::chrono::steady_clock::now();
    // With fewer than 4 workers running, the exit would not be the one under test.
    ASSERT_NE(child.out().find("exiting with 4 workers"), std::string::npos) << child.out() << child.err();
    // Waits 10 s past the bound, so a process that hangs fails here, while one that is merely late
    // is still timed and judged below.
    ASSERT_TRUE(child.wait(DataManager::kExitWaitSeconds + 10.0)) << "the process did not end";
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - exiting).count();
    std::printf("[ figures  ] exit with 4 downloads in flight took %.3f s (bound %.1f s)\n", seconds,
                DataManager::kExitWaitSeconds);

    EXPECT_EQ(child.status(), 0) << child.err();
    // The bound plus the time a sanitized process needs to tear down.
    EXPECT_LT(seconds, DataManager::kExitWaitSeconds + (kSanitized ? 2.0 : 0.5));
    // A sanitizer writes its report to stderr, and the undefined behaviour one words it as
    // "runtime error"; both phrases are searched because the exit status alone need not show a
    // report.
    std::string err = child.err();
    EXPECT_EQ(err.find("Sanitizer"), std::string::npos) << err;
    EXPECT_EQ(err.find("runtime error"), std::string::npos) << err;
    // The workers stopped themselves: no temporary file and nothing under a final name.
    std::vector<std::string> left;
    // The iterator throws if the folder is missing, so the jobs must at least have created it.
    for (const auto& entry : std::filesystem::directory_iterator(childDir.path() + "downloads"))
        left.push_back(entry.path().filename().string());
    // The message is evaluated only when the check fails, that is, when there is a first element
    // to show.
    EXPECT_TRUE(left.empty()) << left.front();
}

TEST_F(ProcessEndTest, ThreadedNoThreadForADownloadIsAFailedJobNotAnAbort) {
    // The sanitizers reserve address space of their own: a cap would stop them first.
    if (kSanitized) GTEST_SKIP() << "needs the address space of an unsanitized process";
    for (int i = 0; i < 3; ++i) serve("/few/" + std::to_string(i) + ".bin", noise(5000, 40 + i));
    startServer();
    testsupport::TempDir childDir;
    std::vector<std::string> args = {childDir.path()};
    for (int i = 0; i < 3; ++i) args.push_back(url("/few/" + std::to_string(i) + ".bin"));
    testsupport::ChildProcess child("no-thread", args, childDir.path());
    ASSERT_TRUE(child.started());
    // Leaves room for both of the child's waits, which take a little over 20 s each at worst.
    ASSERT_TRUE(child.wait(60.0)) << "the process did not end";

    EXPECT_EQ(child.status(), 0) << child.out() << child.err();
    // Each job must answer exactly once, with an error: a lost callback or a double one would
    // change these counts.
    EXPECT_NE(child.out().find("errors 3 successes 0"), std::string::npos) << child.out() << child.err();
    // Ties the three errors to the missing threads and not to some other failure, such as one of
    // the network.
    EXPECT_NE(child.err().find("download: no worker thread could be started"), std::string::npos) << child.err();
    // Once threads can be made again, downloads work in the same process.
    EXPECT_NE(child.out().find("after 1"), std::string::npos) << child.out() << child.err();
    // The capped jobs never reached the server. File 0 is left out because the job started after
    // the cap was lifted fetches it.
    EXPECT_EQ(requestsFor("/few/1.bin") + requestsFor("/few/2.bin"), 0u);
}

// ---- the kill test ----

// One archive as served: its entries (name, bytes) and its digest.
struct Archive {
    std::vector<std::pair<std::string, std::string>> files;
    std::string md5;
};

// One kill can count under several of the phases at once. damaged counts kills with at least one
// problem, not the problems themselves.
struct KillFigures {
    int kills = 0;
    int damaged = 0;
    int midTransfer = 0;     // kills that left a temporary download file
    int midBootstrap = 0;    // kills that left a saved list without its digest
    int pendingRecords = 0;  // kills that left records due
    int cycles = 0;
    int complete = 0;
};

// Each cycle serves a new version of the content, kills a "resources" child several times on the
// same device folder, then lets one run finish. inspect checks after each kill that whatever the
// disk claims to have is whole; completeness checks after the full run that everything is there
// and current. archives and pictures keep the versions of past cycles, because a killed child may
// leave older files, while the two current lists hold only what is served now.
class KillTest : public ProcessEndTest {
protected:
    static constexpr int kBaseActions = 4;
    static constexpr int kDresses = 2;
    static constexpr int kIcons = 2;

    std::string baseName(int i) const { return "ba" + std::to_string(i); }
    std::string dressKey(int i) const { return std::to_string(501 + i); }

    // Serves version `cycle` of the content: one base action package, one dress and one icon
    // change each cycle.
    void writeContent(int cycle) {
        // Builds the content anew, so the account has to be added again. The caller still has to
        // bring it to the server: the test starts the server after the first call, and writes the
        // content and resets the server after later ones.
        content = std::make_unique<testsupport::DevContentFixture>(contentDir.path());
        addAccount();
        for (int i = 0; i < kBaseActions; ++i) {
            // Integer division moves one package per cycle. Package 0 has version 1 in cycles 0 to
            // 3 and (4 + 4 - 0) / 4 = 2 in cycle 4; package 1 has 3 / 4 = 0 in cycle 0 and 4 / 4 =
            // 1 in cycle 1.
            int version = (cycle + kBaseActions - i) / kBaseActions;  // changes when cycle % 4 == i
            std::string name = baseName(i);
            Archive a;
            a.files = {{name + "/" + name + ".ExportJson", "{\"v\":" + std::to_string(version) + "}"},
                       {name + "/" + name + "0.png", noise(100000, 100 * i + version)},
                       {name + "/" + name + "0.plist", "<plist>" + std::to_string(version) + "</plist>"}};
            a.md5 = serveArchive("/base/" + name + ".zip", a, true);
            content->add(testsupport::DevContentFixture::BaseAction{i + 1, "/base/" + name + ".zip", ""});
        }
        currentDressMd5.clear();
        for (int i = 0; i < kDresses; ++i) {
            // The same scheme with two dresses: from cycle 0 to 1 dress 1 goes from version 0 to
            // 1, and in cycle 2 dress 0 goes from 1 to 2.
            int version = (cycle + kDresses - i) / kDresses;
            std::string key = dressKey(i);
            Archive a;
            a.files = {{key + "/skin.xml", "<skin v=\"" + std::to_string(version) + "\"/>"},
                       {key + "/deep/arm.png", noise(120000, 1000 + 10 * i + version)}};
            currentDressMd5.push_back(serveArchive("/res/" + key + ".zip", a, false));
        }
        currentIconVersion.clear();
        for (int i = 0; i < kIcons; ++i) {
            int version = (cycle + kIcons - i) / kIcons;
            std::string v = "v" + std::to_string(version);
            // A picture is made once for each version and index and then reused. Versions reach 5
            // at most in ten cycles, so 7 * i + version gives the two icons different numbers.
            if (!pictures.count(v + "/" + std::to_string(i)))
                pictures[v + "/" + std::to_string(i)] = pngPicture(150, 150, 7 * i + version);
            // The URL stays the same from version to version, so a child learns of a new picture
            // only from the version string in its arguments.
            serve("/icon/t" + std::to_string(i) + ".png", pictures[v + "/" + std::to_string(i)]);
            currentIconVersion.push_back(v);
        }
    }

    std::string serveArchive(const std::string& path, const Archive& a, bool withDirectory) {
        ZipBuilder zip;
        // Adds an entry for the folder itself, cut from the first file's name:
        // "ba0/ba0.ExportJson" gives "ba0/". The archive must have at least one file, and that
        // file must lie in a folder.
        if (withDirectory) zip.directory(a.files.front().first.substr(0, a.files.front().first.find('/') + 1));
        for (const auto& [name, bytes] : a.files) zip.file(name, bytes);
        std::string md5 = serveZip(path, zip);
        // Filed under the digest of the zip as served, which lets inspect go from a digest on the
        // device to the bytes that should be there.
        archives[md5] = a;
        return md5;
    }

    std::vector<std::string> childArgs(const std::string& writable) {
        // The order and the four fields split by '|' are what resourcesChild reads. The digits
        // after "fidIcon" matter too, since inspect takes the picture's index from them.
        std::vector<std::string> args = {writable, server->baseUrl()};
        for (int i = 0; i < kDresses; ++i)
            args.push_back("dress|" + dressKey(i) + "|" + currentDressMd5[i] + "|" +
                           url("/res/" + dressKey(i) + ".zip"));
        for (int i = 0; i < kIcons; ++i)
            args.push_back("icon|fidIcon" + std::to_string(i) + "|" + currentIconVersion[i] + "|" +
                           url("/icon/t" + std::to_string(i) + ".png"));
        return args;
    }

    void slowDownloads() {
        testsupport::DevServerFault slow;
        slow.prefix = "/comm/";
        // About a quarter of a second per file, so kills land in every phase of a run.
        slow.slowBytesPerSecond = 400000;
        // A failed ASSERT leaves only this function, not the test that called it, and needs it to
        // return void.
        ASSERT_TRUE(server->setFault(slow));
    }

    // Whether every file of the archive with `md5` is in `folder` with its bytes.
    bool unpackedWhole(const std::string& md5, const std::string& folder, std::vector<std::string>& problems,
                       const std::string& what) {
        // An unknown digest is a problem in itself, since a device can only have got its digests
        // from served content. Of a damaged archive only the first bad file is reported.
        auto a = archives.find(md5);
        if (a == archives.end()) {
            problems.push_back(what + ": digest " + md5 + " of no served archive");
            return false;
        }
        for (const auto& [name, bytes] : a->second.files) {
            // The entry names already contain the package folder, so folder is the parent
            // directory and must end with a slash.
            if (readFile(folder + name) != bytes) {
                problems.push_back(what + ": " + name + " is not whole");
                return false;
            }
        }
        return true;
    }

    // What a restart finds on disk; every problem found is damage.
    std::vector<std::string> inspect(const std::string& writable, KillFigures* figures) {
        std::vector<std::string> problems;
        bool partFiles = false;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(writable)) {
            std::string name = entry.path().filename().string();
            if (name.find(".part") != std::string::npos) partFiles = true;
        }
        // The record database.
        std::string dbPath = writable + "/database/SkinDataBase.db";
        bool pending = false;
        // No database is no damage: the child may have been killed before it made one.
        if (pathExists(dbPath)) {
            SqliteDatabase db;
            if (!db.open(dbPath)) problems.push_back("database does not open");
            SqliteStatement& check = db.cached("PRAGMA integrity_check");
            // SQLite answers a sound database with the single row "ok"; any other text, or no row
            // at all, is reported.
            std::string verdict = check.step() == SqliteStatement::Step::Row ? check.columnText(0) : "no answer";
            check.reset();
            if (verdict != "ok") problems.push_back("integrity_check: " + verdict);
            // Both queries return key, digest or version, state and path in the same order, so one
            // loop can read either table.
            for (const char* sql : {"SELECT ID, MD5, isLatest, storagePath FROM AnimationData",
                                    "SELECT Name, MD5, isLatest, storagePath FROM XmlData"}) {
                bool dress = std::string(sql).find("AnimationData") != std::string::npos;
                SqliteStatement& rows = db.cached(sql);
                while (rows.step() == SqliteStatement::Step::Row) {
                    std::string key = rows.columnText(0), md5 = rows.columnText(1), latest = rows.columnText(2),
                                path = rows.columnText(3);
                    // Any state other than "0" means the record is still due. It claims nothing
                    // about the files, so they are not checked, and the next run has to fetch
                    // them.
                    if (latest != "0") {
                        pending = true;
                        continue;
                    }
                    if (dress) {
                        unpackedWhole(md5, writable + "/AnimatonData/skindata/", problems, "dress " + key);
                    } else {
                        // For icons the MD5 column holds the version string. Key "fidIcon1" with
                        // "v2" leads to the picture "v2/1".
                        std::string index = key.substr(std::string("fidIcon").size());
                        if (readFile(path) != pictures[md5 + "/" + index])
                            problems.push_back("icon " + key + " not whole");
                    }
                }
                rows.reset();
            }
        }
        // A picture under its final name is always a whole one.
        for (int i = 0; i < kIcons; ++i) {
            std::string path = writable + "/ui/icon/t" + std::to_string(i) + ".png";
            if (!pathExists(path)) continue;
            // The file may be of an older version than the record asks for, so it is compared with
            // each served picture of the same index. Only bytes that match none of them count as
            // torn.
            bool known = false;
            for (const auto& [version, bytes] : pictures)
                known =
                    known || (version.substr(version.find('/') + 1) == std::to_string(i) && readFile(path) == bytes);
            if (!known) problems.push_back("icon file t" + std::to_string(i) + ".png is torn");
        }
        // The saved base action list: valid, and claiming only packages that are whole.
        std::string listPath = writable + "/database/BaseActionData.json";
        bool midBootstrap = false;
        if (pathExists(listPath)) {
            rapidjson::Document list;
            list.Parse(readFile(listPath).c_str());
            // The order of the tests matters: members may be looked up only after the text has
            // parsed as an object, and "data" only once it is known to exist.
            if (list.HasParseError() || !list.IsObject() || !list.HasMember("data") || !list["data"].IsArray()) {
                problems.push_back("saved list is not a valid list");
            } else {
                bool allClaimed = true;
                for (const auto& e : list["data"].GetArray()) {
                    // An entry without a digest says its package is not there yet. That is no
                    // damage, but it bars the list from carrying its own digest.
                    if (!e.HasMember("md5")) {
                        allClaimed = false;
                        continue;
                    }
                    unpackedWhole(e["md5"].GetString(), writable + "/AnimatonData/exportjson/", problems,
                                  std::string("base action ") + e["reskey"].GetString());
                }
                // A list without its own digest was saved by a bootstrap that had not finished.
                // With the digest it vouches for all its packages, so an entry lacking one is
                // damage.
                midBootstrap = !list.HasMember("basicactionMd5");
                if (!midBootstrap && !allClaimed) problems.push_back("saved list has its digest but lacks a package");
            }
        }
        // An archive under its final name arrived whole.
        for (int i = 0; i < kBaseActions; ++i) {
            std::string zip = writable + "/AnimatonData/exportjson/" + baseName(i) + ".zip";
            // The digest of any served version will do, because the archive may date from an
            // earlier cycle. A zip that is absent is fine.
            if (pathExists(zip) && !archives.count(MD5::fileMd5(zip.c_str()))) problems.push_back(zip + " is torn");
        }
        // completeness passes null, which keeps its inspection of a finished run out of the kill
        // figures.
        if (figures) {
            figures->midTransfer += partFiles ? 1 : 0;
            figures->midBootstrap += midBootstrap ? 1 : 0;
            figures->pendingRecords += pending ? 1 : 0;
        }
        return problems;
    }

    // Everything of the current content is on disk and on record.
    std::vector<std::string> completeness(const std::string& writable) {
        // Starts from the checks made after a kill, then adds what only a finished run must meet.
        std::vector<std::string> problems = inspect(writable, nullptr);
        std::string encoded;
        EXPECT_EQ(
            server->get(IDSSingleton<MKHttpBaseAction>::GetInstance()->requestUrl().substr(server->baseUrl().size()),
                        &encoded),
            200);
        // The answer is JSON in Base64. It is parsed and written out again because the saved file
        // is compared as text, in the compact form of rapidjson's Writer, so spacing in the
        // server's answer makes no difference.
        MKBase64 codec;
        rapidjson::Document answer;
        answer.Parse(codec.decode(encoded).c_str());
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        answer.Accept(writer);
        if (readFile(writable + "/database/BaseActionData.json") != buffer.GetString())
            problems.push_back("saved list is not the server's list");
        SqliteDatabase db;
        db.open(writable + "/database/SkinDataBase.db");
        // Counts the current records of both tables. The keys stay the same in every cycle, so
        // updates replace records and the sum must be 2 + 2 = 4.
        SqliteStatement& due = db.cached(
            "SELECT (SELECT COUNT(*) FROM AnimationData WHERE isLatest = '0') + (SELECT COUNT(*) FROM XmlData WHERE "
            "isLatest = '0')");
        if (due.step() != SqliteStatement::Step::Row || due.columnText(0) != std::to_string(kDresses + kIcons))
            problems.push_back("not every record is current");
        due.reset();
        for (int i = 0; i < kDresses; ++i) {
            // Being marked current does not tell which version a record has. The digest does, and
            // inspect has already compared the files with it, so together they show that the new
            // dress is on disk.
            SqliteStatement& md5 = db.cached("SELECT MD5 FROM AnimationData WHERE ID = ?1");
            md5.bindText(1, dressKey(i));
            if (md5.step() != SqliteStatement::Step::Row || md5.columnText(0) != currentDressMd5[i])
                problems.push_back("dress " + dressKey(i) + " is not the current version");
            // The cached statement is used again for the next dress, so it is reset before another
            // key is bound.
            md5.reset();
        }
        return problems;
    }

    std::map<std::string, Archive> archives;      // every version served, by digest
    std::map<std::string, std::string> pictures;  // "<version>/<icon index>" -> bytes
    std::vector<std::string> currentDressMd5;
    std::vector<std::string> currentIconVersion;
};

TEST_F(KillTest, ThreadedKillsDuringBootstrapAndDownloadsAreRepaired) {
    // Sanitized runs are slower, so they make 3 * 4 = 12 kills in place of 40.
    const int cycles = kSanitized ? 3 : 10;
    const int killsPerCycle = 4;
    writeContent(0);
    startServer();
    useAccount(server->baseUrl());
    slowDownloads();
    // The same device serves all cycles, so harm that one kill leaves behind can still come to
    // light later. The children's output goes to a folder of its own and stays out of what inspect
    // walks through.
    testsupport::TempDir device;
    testsupport::TempDir outputs;
    // A fixed seed repeats the same fractions of a run each time; the moments themselves scale
    // with the measured run time.
    std::mt19937 random(20240611);
    KillFigures figures;
    // How long an uninterrupted run takes (on a device of its own) sets the range of the kill
    // moments.
    double runSeconds = 0;
    {
        testsupport::TempDir calibration;
        auto start = std::chrono::steady_clock::now();
        testsupport::ChildProcess run("resources", childArgs(calibration.path()), outputs.path());
        ASSERT_TRUE(run.wait(kChildWaitSeconds));
        // If even an undisturbed run fails, the kills would prove nothing, so the test stops here.
        ASSERT_EQ(run.status(), 0) << run.out() << run.err();
        runSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    for (int cycle = 0; cycle < cycles; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        if (cycle > 0) {
            // The new content is written out before the server is reset, and the slow rate is set
            // again after the reset.
            writeContent(cycle);
            ASSERT_TRUE(content->write());
            ASSERT_TRUE(server->reset());
            slowDownloads();
        }
        std::vector<std::string> args = childArgs(device.path());
        for (int k = 0; k < killsPerCycle; ++k) {
            // The range starts at 0, to catch a child that has barely begun, and goes a tenth past
            // a full run. A 3 s run gives moments up to 3.3 s, so some children may already have
            // finished.
            std::uniform_real_distribution<double> moment(0.0, runSeconds * 1.1);
            testsupport::ChildProcess child("resources", args, outputs.path());
            ASSERT_TRUE(child.started());
            std::this_thread::sleep_for(std::chrono::duration<double>(moment(random)));
            child.kill();
            ++figures.kills;
            // Looks at the disk before anything can repair it. The next child then starts from
            // exactly this state, so the kills of a cycle build on one another.
            std::vector<std::string> problems = inspect(device.path(), &figures);
            if (!problems.empty()) ++figures.damaged;
            for (const std::string& p : problems) ADD_FAILURE() << "after kill " << figures.kills << ": " << p;
        }
        // Nobody interrupts this run; it has to make good whatever the four kills left undone.
        testsupport::ChildProcess restart("resources", args, outputs.path());
        ASSERT_TRUE(restart.started());
        ASSERT_TRUE(restart.wait(kChildWaitSeconds));
        ++figures.cycles;
        std::vector<std::string> problems = completeness(device.path());
        std::string out = restart.out();
        // The size is tested first because out.size() - 9 would wrap around for a shorter output.
        bool complete = restart.status() == 0 && out.size() >= 9 && out.compare(out.size() - 9, 9, "complete\n") == 0 &&
                        problems.empty();
        figures.complete += complete ? 1 : 0;
        EXPECT_TRUE(complete) << "status " << restart.status() << ": "
                              << out.substr(out.size() > 2000 ? out.size() - 2000 : 0) << restart.err();
        for (const std::string& p : problems) ADD_FAILURE() << "after the restart: " << p;
        EXPECT_EQ(restart.err().find("Sanitizer"), std::string::npos) << restart.err();
    }
    std::printf(
        "[ figures  ] kills %d (mid-transfer %d, mid-bootstrap %d, records due %d), restarts that found damage %d, "
        "cycles %d, cycles ending complete %d (a full run takes %.3f s)\n",
        figures.kills, figures.midTransfer, figures.midBootstrap, figures.pendingRecords, figures.damaged,
        figures.cycles, figures.complete, runSeconds);
    // A kill may leave work undone, but never a file, record or list that claims more than is
    // there.
    EXPECT_EQ(figures.damaged, 0);
    EXPECT_EQ(figures.complete, cycles);
    EXPECT_EQ(figures.kills, cycles * killsPerCycle);
}

}  // namespace
