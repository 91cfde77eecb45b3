#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/network/HttpClient.h"
#include "src/net/MKBase64.h"
#include "src/net/MKHttpClient.h"
#include "src/net/MKHttpProtocl.h"
#include "tests/net/NetServer.h"
#include "tests/support/LogLines.h"
#include "tests/support/TestSupport.h"

using testsupport::DevServerFault;
using testsupport::kDevAccount;
using testsupport::waitUntil;

namespace {

// Server, client and catalogue are reached through accessors, so the fixture itself holds no state
// between tests.
class MKHttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed assertion here keeps the test body from running, so a server that did not start
        // is reported once with its own error.
        ASSERT_TRUE(netServer().running()) << netServer().error();
        ASSERT_TRUE(netServer().reset());
    }
    // Joins the engine client's threads, so each test starts with a fresh client.
    void TearDown() override { engine::HttpClient::destroyInstance(); }
    MKHttpClient* client() { return IDSSingleton<MKHttpClient>::GetInstance(); }
    MKHttpProtocl* protocol() { return IDSSingleton<MKHttpProtocl>::GetInstance(); }

    // Sends through the catalogue and waits for the reply; nullopt when none came.
    template <typename Send>
    std::optional<std::string> roundTrip(Send send) {
        // The optional tells an empty reply, which has a value, from no reply at all. The callback
        // copies the text, because the reference is only handed to it for the call.
        std::optional<std::string> body;
        send([&body](std::string& reply) { body = reply; });
        waitUntil([&] { return body.has_value(); }, 10.0);
        return body;
    }

    void expectNoCredentials(const testsupport::LogCapture& log) {
        // Looks for the raw account values in each captured line, whatever name they might be
        // logged under.
        for (const std::string& line : log.texts()) {
            EXPECT_EQ(line.find(kDevAccount.openid), std::string::npos) << line;
            EXPECT_EQ(line.find(kDevAccount.cert), std::string::npos) << line;
            EXPECT_EQ(line.find(kDevAccount.driverid), std::string::npos) << line;
        }
    }
};

bool parsesWith(const std::string& body, const char* member) {
    rapidjson::Document doc;
    doc.Parse(body.c_str());
    // The order matters: HasMember may only be asked of an object, so parse errors and other JSON
    // types are ruled out first.
    return !doc.HasParseError() && doc.IsObject() && doc.HasMember(member);
}

}  // namespace

TEST_F(MKHttpClientTest, EveryCatalogueRequestGetsItsDecodedReplyOnTheEngineThread) {
    using Callback = MKHttpClient::Callback;
    struct Case {
        const char* name;
        // The lambdas take the catalogue pointer and the user id by value; only the callback
        // differs from call to call.
        std::function<void(Callback)> send;
        const char* member;  // what the reply's JSON must hold
    };
    MKHttpProtocl* p = protocol();
    const int me = kDevAccount.uid;
    // The order is part of the test: 301 is bought before the outfit with it is saved, and the
    // check after the loop relies on both.
    const Case cases[] = {
        {"typelist", [=](Callback c) { p->requestTypelist(c, me); }, "list"},
        {"dress list", [=](Callback c) { p->requestDressList(c, me, 0, 3, 8); }, "result"},
        {"all dresses", [=](Callback c) { p->requestAllDressData(c); }, "result"},
        {"show info", [=](Callback c) { p->requestShowInfo(c, me, 301); }, "showInfo"},
        {"user shows", [=](Callback c) { p->requestUserShows(c, 42); }, "userShows"},
        {"user info", [=](Callback c) { p->requestUserInfo(c, me); }, "user"},
        {"buy", [=](Callback c) { p->requestBuyShow(c, me, {301}); }, "userShows"},
        {"save",
         [=](Callback c) {
             p->requestSaveShow(c, me, {-1, -2, 301});
         },
         "userShows"},
        {"thumbnail check", [=](Callback c) { p->requestDownLoad(c, me, 0, {301}); }, "code"},
    };
    // The test's own thread is the engine thread here, as it steps the engine while it waits.
    const std::thread::id engineThread = std::this_thread::get_id();
    for (const Case& c : cases) {
        std::optional<std::string> body;
        bool onEngineThread = false;
        c.send([&](std::string& reply) {
            // Recorded inside the callback and checked outside, after the wait has succeeded.
            onEngineThread = std::this_thread::get_id() == engineThread;
            body = reply;
        });
        // Stops on a timeout, since the body is dereferenced two lines further down.
        ASSERT_TRUE(waitUntil([&] { return body.has_value(); }, 10.0)) << c.name;
        EXPECT_TRUE(onEngineThread) << c.name;
        EXPECT_TRUE(parsesWith(*body, c.member)) << c.name << ": " << *body;
    }
    // Buying and saving changed what the next request sees.
    auto shows = roundTrip([&](Callback c) { p->requestUserShows(c, me); });
    ASSERT_TRUE(shows);
    // The item bought and then saved is now both owned and worn in the server's data.
    EXPECT_NE(shows->find("\"isShow\":1,\"pid\":301"), std::string::npos) << *shows;
}

TEST_F(MKHttpClientTest, QueuedRequestsAnswerInOrder) {
    std::vector<int> order;
    for (int i = 0; i < 5; ++i) {
        // The index is captured by value, so each callback reports its own place in the queue. All
        // five are sent before any reply is waited for.
        protocol()->requestUserShows([&order, i](std::string&) { order.push_back(i); }, kDevAccount.uid);
    }
    ASSERT_TRUE(waitUntil([&] { return order.size() == 5; }, 10.0));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(MKHttpClientTest, AFailedRequestNeverCallsBackAndALaterOneWorks) {
    testsupport::LogCapture log;
    DevServerFault fault;
    fault.prefix = "/mkShow/getTypelist.html";
    fault.status = 500;
    // Only the first matching request fails; the second, to the same address, gets through.
    fault.times = 1;
    ASSERT_TRUE(netServer().setFault(fault));

    int failedCalls = 0;
    // There is no callback to wait for on a failure, so the next request serves as the signal that
    // this one is over.
    protocol()->requestTypelist([&](std::string&) { ++failedCalls; }, kDevAccount.uid);
    // Queued in order: once the second has answered, the first is done.
    auto later = roundTrip([&](MKHttpClient::Callback c) { protocol()->requestTypelist(c, kDevAccount.uid); });
    ASSERT_TRUE(later);
    EXPECT_TRUE(parsesWith(*later, "list"));
    EXPECT_EQ(failedCalls, 0);
    // The status line, then the body on a line of its own, both in the engine log.
    std::vector<std::string> shown = shownLines(log);
    auto status = std::find(shown.begin(), shown.end(), "error MKHttpClient::getRequestCode 500");
    ASSERT_NE(status, shown.end());
    // Makes sure there is a following line before it is read as status[1].
    ASSERT_NE(status + 1, shown.end());
    EXPECT_EQ(status[1], "injected fault");

    // No server at all: status 0, still no callback.
    int refusedCalls = 0;
    // Port 1 on the local machine is expected to have no listener, so the connection is refused
    // and no HTTP status exists. The flags mean queued, not immediate, and decoded.
    client()->getRequest([&](std::string&) { ++refusedCalls; }, "http://127.0.0.1:1/mkShow/getlist.html", false, true);
    // Again nothing is called back, so the log line is what ends the wait.
    ASSERT_TRUE(waitUntil([&] { return log.contains("error MKHttpClient::getRequestCode 0"); }, 10.0));
    EXPECT_EQ(refusedCalls, 0);
    expectNoCredentials(log);
}

TEST_F(MKHttpClientTest, FailureHandlerHearsEachFailedRequestOnceOnTheEngineThread) {
    const std::string list = protocol()->getBaseUrl() + protocol()->getPath("Typelist") + protocol()->getCommonQuery() +
                             "&uid=" + std::to_string(kDevAccount.uid);
    struct Case {
        const char* name;
        int status;  // injected; 0 none
        std::string url;
        int code;  // what the handler hears; -1 no failure
    } cases[] = {
        {"server error", 500, list, 500},
        {"not found", 404, list, 404},
        {"refused connection", 0, "http://127.0.0.1:1/mkShow/getlist.html", 0},
        {"success", 0, list, -1},
    };
    const std::thread::id engineThread = std::this_thread::get_id();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(netServer().clearFaults());
        if (c.status) {
            ASSERT_TRUE(netServer().setFault(DevServerFault::withStatus("/mkShow/getTypelist.html", c.status)));
        }
        int callbacks = 0;
        std::vector<int> failures;
        bool onEngineThread = true;
        client()->getRequest([&](std::string&) { ++callbacks; }, c.url, false, true,
                             [&](int code) {
                                 onEngineThread = onEngineThread && std::this_thread::get_id() == engineThread;
                                 failures.push_back(code);
                             });
        ASSERT_TRUE(waitUntil([&] { return callbacks + failures.size() > 0; }, 10.0));
        // A second answer would arrive within these frames.
        testsupport::stepFrames(3);
        if (c.code < 0) {
            EXPECT_EQ(callbacks, 1);
            EXPECT_TRUE(failures.empty());
        } else {
            EXPECT_EQ(callbacks, 0);
            EXPECT_EQ(failures, std::vector<int>{c.code});
        }
        EXPECT_TRUE(onEngineThread);
    }
}

TEST_F(MKHttpClientTest, RawBodiesAndTheServerMessageLog) {
    struct Case {
        const char* path;
        bool logged;
        const char* message;
    };
    // The server's message is logged from "msg" onwards, with %-escapes and plus signs already
    // turned back. A body without "msg", or with it too near the end, is passed on without a log
    // line.
    const Case cases[] = {
        {"/comm/raw/early.txt", true, "http response msg msg\":\"a b+c\",\"more\":1}"},
        {"/comm/raw/late.txt", false, ""},  // "msg" within the last 7 characters
        {"/comm/raw/none.txt", false, ""},
    };
    for (const Case& c : cases) {
        testsupport::LogCapture log;
        std::string expected;
        // Fetches the same file without the client under test, to learn what the body should be.
        ASSERT_EQ(netServer().get(c.path, &expected), 200);
        std::optional<std::string> body;
        client()->getRequest([&](std::string& reply) { body = reply; }, netServer().baseUrl() + c.path, false, false);
        ASSERT_TRUE(waitUntil([&] { return body.has_value(); }, 10.0)) << c.path;
        // Logging must not change the reply: with decoding off the callback gets the bytes as
        // sent.
        EXPECT_EQ(*body, expected) << c.path;
        EXPECT_EQ(log.count("http response msg"), c.logged ? 1u : 0u) << c.path;
        if (c.logged) {
            EXPECT_EQ(countShown(log, c.message), 1u) << c.path;
        }
    }
}

TEST_F(MKHttpClientTest, DecodeFlagAndImmediateRequests) {
    std::string url = protocol()->getBaseUrl() + "/mkShow/getlist.html" + protocol()->getCommonQuery();
    // The server helper takes a path, so the base address is cut from the front of the full one.
    std::string wire;
    ASSERT_EQ(netServer().get(url.substr(netServer().baseUrl().size()), &wire), 200);

    // Both ways of sending must treat the decode flag alike. The wait asks for both replies and
    // does not depend on which comes first.
    for (bool immediate : {false, true}) {
        std::optional<std::string> raw, decoded;
        client()->getRequest([&](std::string& b) { raw = b; }, url, immediate, false);
        client()->getRequest([&](std::string& b) { decoded = b; }, url, immediate, true);
        ASSERT_TRUE(waitUntil([&] { return raw && decoded; }, 10.0)) << immediate;
        EXPECT_EQ(*raw, wire);
        // Decoding is plain Base64 on the body, so the codec applied to the raw bytes must give
        // the same text.
        EXPECT_EQ(*decoded, IDSSingleton<MKBase64>::GetInstance()->decode(wire));
        EXPECT_TRUE(parsesWith(*decoded, "result"));
    }
}

TEST_F(MKHttpClientTest, LogsCarryNoCredentials) {
    testsupport::LogCapture log;
    auto reply = roundTrip([&](MKHttpClient::Callback c) { protocol()->requestUserInfo(c, 42); });
    ASSERT_TRUE(reply);
    // Three values are masked while their names and all other parameters stay readable. The count
    // of one also shows that the request is logged only once.
    EXPECT_EQ(countShown(log, "getRequest url: " + netServer().baseUrl() +
                                  "/sync/userinfo.html?appversion=120&os=ios&openid=***&cert=***&opentype=2"
                                  "&driverid=***&cid=appstore&userid=42&uid=42"),
              1u);
    expectNoCredentials(log);
}

TEST_F(MKHttpClientTest, ThumbnailUploadArrivesAsMultipartFiles) {
    testsupport::LogCapture log;
    testsupport::TempDir dir;
    std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(3000, 'p');
    std::string path = dir.path() + "screen.png";
    std::ofstream(path, std::ios::binary).write(png.data(), static_cast<std::streamsize>(png.size()));

    ASSERT_TRUE(netServer().clearRequests());
    bool called = false;
    std::vector<int> failures;
    auto failed = [&](int code) { failures.push_back(code); };
    protocol()->requestUploadPng([&](std::string&) { called = true; }, kDevAccount.uid, 0, path, {-1, 0, 301}, failed);
    EXPECT_TRUE(failures.empty());
    protocol()->requestUploadPng([&](std::string&) { called = true; }, kDevAccount.uid, 0, dir.path() + "none.png", {7},
                                 failed);
    EXPECT_EQ(failures, std::vector<int>{0}) << "nothing was sent";

    auto requests = netServer().requests();
    ASSERT_EQ(requests.size(), 1u);  // the missing file sent nothing
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target,
              "/mkShow/addSmallImage.html" + expectedCommonQuery() + "&uid=9032394&sex=0&showStr=-1|0|301");
    ASSERT_EQ(requests[0].files.size(), 1u);
    EXPECT_EQ(requests[0].files[0].name, "files");
    EXPECT_EQ(requests[0].files[0].filename, "screen.png");
    EXPECT_EQ(requests[0].files[0].contentType, "image/png");
    EXPECT_EQ(requests[0].files[0].size, png.size());

    // Stored for the outfit: the check now finds it.
    auto check =
        roundTrip([&](MKHttpClient::Callback c) { protocol()->requestDownLoad(c, kDevAccount.uid, 0, {301}); });
    ASSERT_TRUE(check);
    EXPECT_TRUE(check->find("\"code\":0") != std::string::npos) << *check;
    EXPECT_FALSE(called);

    // A refused upload: its status, once.
    ASSERT_TRUE(netServer().setFault(DevServerFault::withStatus("/mkShow/addSmallImage.html", 503)));
    failures.clear();
    protocol()->requestUploadPng(nullptr, kDevAccount.uid, 0, path, {301}, failed);
    EXPECT_EQ(failures, std::vector<int>{503});
    ASSERT_TRUE(netServer().clearFaults());
    expectNoCredentials(log);
}

TEST(MKHttpClientDecodeTest, UrlDecode) {
    struct Case {
        std::string text;
        std::string decoded;
    };
    // Escapes take either letter case, and a plus sign becomes a space. An incomplete or non-hex
    // escape stays as it stands, such as "%4" or "%zz". A decoded zero byte ends the text, so
    // "%41%00B" gives only "A".
    const Case cases[] = {
        {"a%20b+c", "a b+c"},
        {"%E8%8A%B1", "\xE8\x8A\xB1"},
        {"%e8%8a%b1", "\xE8\x8A\xB1"},
        {"100%", "100%"},
        {"%4", "%4"},
        {"%zz%2", "%zz%2"},
        {"%41%00B", "A"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(MKHttpClient::urlDecode(c.text), c.decoded) << c.text;
    // Reports all 3 * 7 = 21 bytes as taken, without needing a buffer or a target.
    EXPECT_EQ(MKHttpClient::write_data(nullptr, 3, 7, nullptr), 21u);
}

TEST_F(MKHttpClientTest, RequestsInFlightAndTheAnswerObserverSeeEveryOutcome) {
    ASSERT_TRUE(netServer().setFault(DevServerFault::withStatus("/mkShow/getTypelist.html", 500, 1)));
    std::vector<std::pair<std::string, bool>> heard;
    size_t inFlightWhenHeard = 99;
    client()->setAnswerObserver([&](const std::string& url, bool ok) {
        heard.emplace_back(url, ok);
        inFlightWhenHeard = client()->requestsInFlight();
    });
    const size_t before = client()->requestsInFlight();
    protocol()->requestTypelist([](std::string&) {}, kDevAccount.uid);  // answered 500
    protocol()->requestUserInfo([](std::string&) {}, kDevAccount.uid);
    client()->getRequest([](std::string&) {}, "http://127.0.0.1:1/mkShow/getlist.html", true, true);  // no server
    EXPECT_EQ(client()->requestsInFlight(), before + 3);
    ASSERT_TRUE(waitUntil([&] { return heard.size() == 3; }, 10.0));
    EXPECT_EQ(client()->requestsInFlight(), before);
    EXPECT_EQ(inFlightWhenHeard, before) << "the count drops before the observer hears the last";
    std::sort(heard.begin(), heard.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    EXPECT_NE(heard[0].first.find("127.0.0.1:1/mkShow/getlist.html"), std::string::npos);
    EXPECT_FALSE(heard[0].second);
    EXPECT_NE(heard[1].first.find("/mkShow/getTypelist.html?"), std::string::npos);
    EXPECT_FALSE(heard[1].second);
    EXPECT_NE(heard[2].first.find("/sync/userinfo.html?"), std::string::npos);
    EXPECT_TRUE(heard[2].second);
    // Removed, it hears nothing more.
    client()->setAnswerObserver(nullptr);
    bool answered = false;
    protocol()->requestUserInfo([&](std::string&) { answered = true; }, kDevAccount.uid);
    ASSERT_TRUE(waitUntil([&] { return answered; }, 10.0));
    EXPECT_EQ(heard.size(), 3u);
}
