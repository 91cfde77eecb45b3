// Every fault of the reference server, against every kind of resource fetch: what the module
// keeps on disk and on record, and what it reports; then the same fetch without the fault works.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "engine/node/Node.h"
#include "src/common/MKSettings.h"
#include "src/net/MD5.h"
#include "src/net/MKBase64.h"
#include "src/net/MKHttpClient.h"
#include "src/resource/DataBase.h"
#include "src/resource/DataManager.h"
#include "src/resource/MKHttpBaseAction.h"
#include "src/resource/PngDataBase.h"
#include "src/resource/UrlDownManager.h"
#include "tests/support/ResourceTestFixture.h"
#include "tests/support/ServerSettings.h"

namespace {

// A loopback address where the tests start no server. Refused cases put it into the settings or
// the recorded URLs, so the fetch fails without an HTTP answer.
const char kDeadServer[] = "http://127.0.0.1:1";

// List and BaseAction run the same call in fetch(). They differ in which request the fault hits,
// and so in what may remain on disk afterwards.
enum class Kind { List, BaseAction, Dress, Icon, PlainFile };

const char* kindName(Kind k) {
    switch (k) {
        case Kind::List: return "base action list";
        case Kind::BaseAction: return "base action package";
        case Kind::Dress: return "dress package";
        case Kind::Icon: return "icon";
        case Kind::PlainFile: return "plain file";
    }
    return "";
}

// Parses and writes the text again without white space, keeping the member order, so the result
// can be compared byte for byte with the saved list. The input must be valid JSON, because the
// parse result is not checked here.
std::string compactJson(const std::string& text) {
    rapidjson::Document d;
    d.Parse(text.c_str());
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    d.Accept(writer);
    return buffer.GetString();
}

// What goes wrong in one case. A default Fault leaves the server working normally; the dress case
// "MD5 mismatch" relies on that, since its fault lies in the database record instead.
struct Fault {
    int status = 0;
    bool truncate = false;
    bool corrupt = false;
    int stallMs = 0;
    bool wrongMd5 = false;
    // Optional, because an empty string is a fault of its own: "" replaces the body with nothing,
    // while nullopt leaves the served body alone.
    std::optional<std::string> body;  // replaced body
    bool refused = false;             // no server at the address
};

// One row of the table. The name is more than a label: the test compares it with "MD5 mismatch" to
// choose the digest it records for the dress package.
struct Case {
    const char* name;
    Kind kind;
    Fault fault;
    bool fails = true;  // false: the fault is not one this fetch can see, and it succeeds
};

class FaultTableTest : public ResourceTestFixture {
protected:
    // The base fixture comes first, because the writable folder and the content used below belong
    // to it. The retain() on the host is paired with the release() in TearDown.
    void SetUp() override {
        ResourceTestFixture::SetUp();
        std::filesystem::create_directories(writable() + "database");
        content->addDevAccount();
        bootstrap = IDSSingleton<MKHttpBaseAction>::GetInstance();
        // The notifier captures this fixture while the bootstrap is a singleton that outlives it,
        // so TearDown has to take it off again.
        bootstrap->setNotifier([this](int result) { notes.push_back(result); });
        host = engine::Node::create();
        host->retain();
    }
    void TearDown() override {
        ResourceTestFixture::TearDown();
        bootstrap->setNotifier(nullptr);
        host->release();
        DataBase::GetInstance()->closeDataBase();
        PngDataBase::GetInstance()->closeDataBase();
    }

    // Points the settings back at the running server. A refused case leaves the dead address in
    // them, so this runs before each fault is applied and again before each retry.
    void useServer() { testsupport::useReferenceServer(server->baseUrl()); }

    // The server path on which the fault for a kind is set. The paths must match what the test
    // body serves, or the fault would hit nothing and the fetch would succeed.
    std::string prefixOf(Kind k) const {
        switch (k) {
            case Kind::List: return "/setting/basicaction.html";
            case Kind::BaseAction: return "/comm/base/p.zip";
            case Kind::Dress: return "/comm/res/701.zip";
            case Kind::Icon: return "/comm/icon/t5.png";
            case Kind::PlainFile: return "/comm/icon/plain.txt";
        }
        return "";
    }

    // Starts from working settings and then brings in one fault. It returns void because
    // ASSERT_TRUE needs that, so a failure here ends only this function and not the test.
    void apply(Kind k, const Fault& f) {
        useServer();
        if (f.refused) {
            // The recorded URLs of the other kinds point at the dead address already.
            if (k == Kind::List) MKSettings::current().apiBaseUrl = kDeadServer;
            if (k == Kind::BaseAction) MKSettings::current().downloadBaseUrl = kDeadServer;
            return;
        }
        testsupport::DevServerFault fault;
        fault.prefix = prefixOf(k);
        fault.status = f.status;
        fault.truncate = f.truncate;
        fault.corrupt = f.corrupt;
        fault.stallMs = f.stallMs;
        fault.wrongMd5 = f.wrongMd5;
        // Tests whether a body is present, not whether it has text, so that the "empty body" cases
        // do replace the answer.
        if (f.body) {
            fault.replaceBody = true;
            fault.body = *f.body;
        }
        if (f.wrongMd5) fault.prefix = "/comm/base/p.zip";
        ASSERT_TRUE(server->setFault(fault));
    }

    // The server's list, as the module would save it once complete.
    std::string serverList() {
        std::string encoded;
        // The server's get() is given a path, so the base URL is cut off the front of the full
        // request URL, leaving "/setting/basicaction.html?...".
        EXPECT_EQ(server->get(bootstrap->requestUrl().substr(server->baseUrl().size()), &encoded), 200);
        return compactJson(MKBase64().decode(encoded));
    }
    std::string saved() const { return readFile(MKHttpBaseAction::savedListPath()); }
    std::string base() const { return writable() + "/AnimatonData/exportjson/"; }

    // Runs the fetch of `kind` once; answers whether it reported success, after checking what
    // must hold either way.
    bool fetch(Kind kind, bool expectSuccess) {
        notes.clear();
        switch (kind) {
            case Kind::List:
            case Kind::BaseAction: {
                bootstrap->HttpForBaseAction();
                EXPECT_TRUE(testsupport::waitUntil([&] { return !notes.empty(); }, 20.0));
                EXPECT_TRUE(waitForWorkers());
                testsupport::stepFrames(3);
                // Success means exactly one note of 1, which holds because the test serves a
                // single package. A 0, or a second note, counts as failure.
                return notes == std::vector<int>{1};
            }
            case Kind::Dress:
            case Kind::Icon: {
                ResourceTable* store = kind == Kind::Dress ? static_cast<ResourceTable*>(DataBase::GetInstance())
                                                           : static_cast<ResourceTable*>(PngDataBase::GetInstance());
                const char* key = kind == Kind::Dress ? "701" : "fidIcon5";
                // Keeps "no answer yet" apart from "answered with an empty path". The second is
                // how a failed download reports itself, and it must end the wait too.
                std::optional<std::string> answer;
                store->downLoadRes(
                    key, [&](std::string path) { answer = path; }, host);
                EXPECT_TRUE(testsupport::waitUntil([&] { return answer.has_value(); }, 20.0));
                EXPECT_TRUE(waitForWorkers());
                testsupport::stepFrames(2);
                // In the record "0" stands for an up-to-date resource and "1" for one still to be
                // fetched. The answer and the record have to agree, whichever way the fetch ended.
                bool current = store->selectDateBase("isLatest", key) == "0";
                EXPECT_EQ(current, answer && !answer->empty()) << "the answer and the record disagree";
                return current;
            }
            case Kind::PlainFile: {
                UrlDownManager* queue = UrlDownManager::create();
                // Counted by a callback that holds a reference to this local, which is why the
                // queue is taken off the host before the function returns.
                int calls = 0;
                queue->addDownItem(downloadBase + "/comm/icon/plain.txt", writable() + "ui/plain/", "plain.txt");
                queue->addCallBackFunc([&] { ++calls; });
                host->addChild(queue);
                queue->down();
                // A failed download gives no callback, so waiting for one would only use up the
                // time limit. Failing cases rely on waitForWorkers() below to know that the
                // transfer has ended.
                if (expectSuccess) EXPECT_TRUE(testsupport::waitUntil([&] { return calls > 0; }, 20.0));
                EXPECT_TRUE(waitForWorkers());
                testsupport::stepFrames(2);
                queue->removeFromParent();
                // A file under its final name is the whole file; a failure leaves none.
                std::string file = writable() + "ui/plain/plain.txt";
                // The callback count decides which state the disk must be in: the complete text
                // under the final name, or no file there at all.
                if (calls) EXPECT_EQ(readFile(file), plainText);
                if (!calls) EXPECT_FALSE(pathExists(file));
                return calls == 1;
            }
        }
        return false;
    }

    // What must hold after a failed fetch of `kind`.
    void expectNothingWrongKept(Kind kind, const std::string& savedBefore) {
        // Checked for each kind, not just Icon. The "ui" folder is removed before a case and the
        // icon is otherwise fetched only by a successful Icon run, so the file must be missing
        // here.
        EXPECT_FALSE(pathExists(writable() + "ui/icon/t5.png"));
        for (const auto& entry : std::filesystem::recursive_directory_iterator(writable()))
            EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos) << entry.path();
        switch (kind) {
            case Kind::List:
                // A bad list answer must leave the earlier file untouched to the byte, and must
                // not start a package download.
                EXPECT_EQ(saved(), savedBefore);
                EXPECT_EQ(packageRequests(), 0u);
                break;
            case Kind::BaseAction: {
                // The package is not claimed, and the list is not complete.
                rapidjson::Document d;
                // The list itself arrived intact and was saved, but without the digest and without
                // the package's "md5". Those gaps make the next start fetch the package again
                // instead of taking the list as current.
                d.Parse(saved().c_str());
                ASSERT_TRUE(d.IsObject());
                EXPECT_FALSE(d.HasMember("basicactionMd5"));
                for (const auto& e : d["data"].GetArray()) EXPECT_FALSE(e.HasMember("md5"));
                break;
            }
            // The record still says "1", so the resource remains due and the next request tries it
            // again.
            case Kind::Dress: EXPECT_EQ(DataBase::GetInstance()->selectDateBase("isLatest", "701"), "1"); break;
            case Kind::Icon: EXPECT_EQ(PngDataBase::GetInstance()->selectDateBase("isLatest", "fidIcon5"), "1"); break;
            case Kind::PlainFile: break;
        }
    }

    // Counts requests whose path begins with "/comm/". The list lives under "/setting/" and is not
    // counted. The figure covers the time since the last clearRequests().
    size_t packageRequests() {
        size_t n = 0;
        for (const auto& r : server->requests())
            if (r.path.rfind("/comm/", 0) == 0) ++n;
        return n;
    }

    MKHttpBaseAction* bootstrap = nullptr;
    engine::Node* host = nullptr;
    std::vector<int> notes;
    std::string plainText = "plain text file\n";
    // Digest of the dress archive as served. Recorded with the URL, it is what the downloaded file
    // must match.
    std::string dressMd5;
    std::string downloadBase;  // of the records and the queue: the server, or a dead address
};

// Each round resets disk, records and server, applies one fault, runs the fetch and checks what is
// left. It then removes the fault and runs the same fetch again, which must succeed. The second
// run shows that a failure leaves nothing behind that blocks a later try.
TEST_F(FaultTableTest, ThreadedEveryFaultKeepsNothingWrongAndTheFetchWorksAfterwards) {
    serveZip("/base/p.zip",
             ZipBuilder().directory("p/").file("p/p.ExportJson", "{}").file("p/p0.png", noise(30000, 1)));
    content->add(testsupport::DevContentFixture::BaseAction{1, "/base/p.zip", ""});
    dressMd5 =
        serveZip("/res/701.zip", ZipBuilder().file("701/skin.xml", "<skin/>").file("701/a.png", noise(30000, 2)));
    serve("/icon/t5.png", pngPicture(60, 40, 5));
    serve("/icon/plain.txt", plainText);
    startServer();

    // Left open on purpose, for the case to close: with "\"[]\"}" added it reads
    // {"basicactionMd5":"W","data":"[]"}, where the data is a string that only looks like an
    // array.
    const std::string json = "{\"basicactionMd5\":\"W\",\"data\":";
    MKBase64 codec;
    // The list travels as base64. Bodies meant to fail on their structure are encoded here, so
    // that they get past the decoding and reach the checks behind it.
    auto coded = [&](const std::string& text) { return codec.encode(text); };
    auto status = [](int s) {
        Fault f;
        f.status = s;
        return f;
    };
    auto with = [](auto set) {
        Fault f;
        set(f);
        return f;
    };
    const Fault truncated = with([](Fault& f) { f.truncate = true; });
    const Fault corrupted = with([](Fault& f) { f.corrupt = true; });
    const Fault empty = with([](Fault& f) { f.body = ""; });
    const Fault refused = with([](Fault& f) { f.refused = true; });
    const Fault htmlPage = with([](Fault& f) { f.body = "<html><body>Service unavailable</body></html>"; });
    const Case cases[] = {
        {"404", Kind::List, status(404)},
        {"500", Kind::List, status(500)},
        {"truncated", Kind::List, truncated},
        {"corrupted", Kind::List, corrupted},
        {"empty body", Kind::List, empty},
        {"not base64", Kind::List, with([](Fault& f) { f.body = "%%% not base64 ***"; })},
        {"an array for the object", Kind::List, with([&](Fault& f) { f.body = coded("[{\"data\":[]}]"); })},
        {"missing members", Kind::List, with([&](Fault& f) { f.body = coded("{\"code\":0}"); })},
        {"data a string", Kind::List, with([&](Fault& f) { f.body = coded(json + "\"[]\"}"); })},
        {"refused connection", Kind::List, refused},
        {"404", Kind::BaseAction, status(404)},
        {"500", Kind::BaseAction, status(500)},
        {"stalled body", Kind::BaseAction, with([](Fault& f) { f.stallMs = 30000; })},
        {"truncated zip (server stops mid-body)", Kind::BaseAction, truncated},
        {"corrupted zip", Kind::BaseAction, corrupted},
        {"empty body", Kind::BaseAction, empty},
        {"refused connection", Kind::BaseAction, refused},
        // The list's digest only decides whether to fetch: a wrong one still fetches the package.
        {"MD5 mismatch", Kind::BaseAction, with([](Fault& f) { f.wrongMd5 = true; }), false},
        {"404", Kind::Dress, status(404)},
        {"500", Kind::Dress, status(500)},
        {"truncated zip", Kind::Dress, truncated},
        {"corrupted zip", Kind::Dress, corrupted},
        {"empty body", Kind::Dress, empty},
        {"MD5 mismatch", Kind::Dress, Fault()},  // a wrong digest on record, below
        {"refused connection", Kind::Dress, refused},
        {"404", Kind::Icon, status(404)},
        {"500", Kind::Icon, status(500)},
        {"truncated", Kind::Icon, truncated},
        {"corrupted", Kind::Icon, corrupted},
        {"empty body", Kind::Icon, empty},
        {"an error page with 200", Kind::Icon, htmlPage},
        {"refused connection", Kind::Icon, refused},
        {"404", Kind::PlainFile, status(404)},
        {"500", Kind::PlainFile, status(500)},
        {"truncated", Kind::PlainFile, truncated},
        {"empty body", Kind::PlainFile, empty},
        {"an error page with 200", Kind::PlainFile, htmlPage},
        {"an error page with 200, white space first", Kind::PlainFile,
         with([](Fault& f) { f.body = "\r\n  <!DOCTYPE html><html><title>502</title></html>"; })},
        {"refused connection", Kind::PlainFile, refused},
    };
    int failedAsExpected = 0, recovered = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(kindName(c.kind)) + ": " + c.name);
        // Each case starts from a device where the list is known in an older version and
        // nothing is on disk.
        std::filesystem::remove_all(writable() + "AnimatonData");
        std::filesystem::remove_all(writable() + "ui");
        // Without a saved list the package counts as never fetched, which is what makes the
        // BaseAction cases download it.
        std::filesystem::remove(MKHttpBaseAction::savedListPath());
        DataBase::GetInstance()->deleteData("701");
        PngDataBase::GetInstance()->deleteData("fidIcon5");
        ASSERT_TRUE(server->clearFaults());
        useServer();
        std::string savedBefore;
        // Only List cases start with an earlier file, since they check that it survives. Its
        // digest "OLD" differs from the server's, so the list is not taken as unchanged.
        if (c.kind == Kind::List) {
            savedBefore = "{\"basicactionMd5\":\"OLD\",\"data\":[]}";
            ASSERT_TRUE(writeFile(MKHttpBaseAction::savedListPath(), savedBefore));
        }
        // Dress, icon and plain file take their address from here and not from the settings, so a
        // refused connection is set up for them before apply() runs.
        downloadBase = c.fault.refused ? kDeadServer : server->baseUrl();
        std::string recordedMd5 = std::string(c.name) == "MD5 mismatch" ? std::string(32, '0') : dressMd5;
        ASSERT_TRUE(DataBase::GetInstance()->insertData("701", recordedMd5, downloadBase + "/comm/res/701.zip"));
        ASSERT_TRUE(
            PngDataBase::GetInstance()->insertData("fidIcon5", "/icon/t5.png", downloadBase + "/comm/icon/t5.png"));
        apply(c.kind, c.fault);
        // Cleared last, so that the count of package requests covers the faulty fetch alone.
        server->clearRequests();

        auto started = std::chrono::steady_clock::now();
        bool succeeded = fetch(c.kind, !c.fails);
        std::printf("[ case     ] %s: %s %.2f s\n", kindName(c.kind), c.name,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        EXPECT_EQ(succeeded, !c.fails);
        // Only the base action "MD5 mismatch" row comes here, so the checks can name its package
        // directly.
        if (!c.fails) {
            // The list's digest of the package is taken as it is, and the package is fetched.
            rapidjson::Document d;
            d.Parse(saved().c_str());
            ASSERT_TRUE(d.IsObject() && d["data"].IsArray() && d["data"].Size() == 1);
            // The saved digest must differ from that of the file actually served. Otherwise the
            // server's fault did not take effect and the case would prove nothing.
            EXPECT_NE(std::string(d["data"][0]["md5"].GetString()),
                      MD5::fileMd5((contentDir.path() + "comm/base/p.zip").c_str()));
            EXPECT_EQ(readFile(base() + "p/p.ExportJson"), "{}");
            // Nothing failed, so there is no recovery to try. This row adds to neither counter.
            continue;
        }
        if (!succeeded) {
            ++failedAsExpected;
            if (c.kind == Kind::List || c.kind == Kind::BaseAction) EXPECT_EQ(notes, std::vector<int>{0});
            expectNothingWrongKept(c.kind, savedBefore);
        }

        // The same fetch without the fault.
        ASSERT_TRUE(server->clearFaults());
        useServer();
        // Recorded again with the server's own URL and digest.
        downloadBase = server->baseUrl();
        // Deleted and inserted anew, because the records may still hold the dead address or the
        // wrong digest of this case.
        DataBase::GetInstance()->deleteData("701");
        PngDataBase::GetInstance()->deleteData("fidIcon5");
        ASSERT_TRUE(DataBase::GetInstance()->insertData("701", dressMd5, url("/res/701.zip")));
        ASSERT_TRUE(PngDataBase::GetInstance()->insertData("fidIcon5", "/icon/t5.png", url("/icon/t5.png")));
        bool again = fetch(c.kind, true);
        EXPECT_TRUE(again);
        if (c.kind == Kind::List || c.kind == Kind::BaseAction) {
            // After recovery the saved list equals the server's in full, digest and "md5"
            // included, so nothing is marked as due any more.
            EXPECT_EQ(saved(), serverList());
            EXPECT_EQ(readFile(base() + "p/p.ExportJson"), "{}");
        }
        recovered += again ? 1 : 0;
    }
    // When all expectations hold, the 39 rows give 38 failures and 38 recoveries; the one missing
    // from both is the row whose fault does not stop the fetch.
    std::printf(
        "[ figures  ] fault table: %zu cases, %d failed as the fault demands with nothing wrong kept, %d "
        "recovered without the fault\n",
        std::size(cases), failedAsExpected, recovered);
}

}  // namespace
