/*
 * Runs the HTTP client against a local test server and checks what its callbacks receive. Requests
 * go either through a queue that handles them one at a time or on a thread of their own, and in
 * both cases the callback runs on the engine thread while frames are stepped. Each callback copies
 * its response into a shared list that the tests wait on and then inspect. At the end of each test
 * the client is shut down and the count of live reference-counted objects must be back where it
 * began.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "tests/engine/network/HttpTestServer.h"
#include "tests/support/TestSupport.h"

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;

namespace {

// What one callback saw, copied out of the response while it was alive.
struct Seen {
    bool succeed = false;
    // -1 is no status the client reports in these tests; transport failures give 0, so an
    // untouched record can be told from a failed request.
    long code = -1;
    std::string body;
    std::string error;
    std::string tag;
    bool clientWasInstance = false;
    bool clientWasNull = false;
    std::thread::id thread;
};

class HttpClientTest : public ::testing::Test {
protected:
    // Taken before the test makes any request, so that TearDown can compare against it.
    void SetUp() override { _liveAtStart = engine::Ref::liveCount(); }

    void TearDown() override {
        // The order matters: the shutdown queues the cancelled responses, the frame then runs
        // their callbacks while the fixture they write to still exists, and only after that can
        // the count be back at its start. It also means that the client is gone before the server
        // member is destroyed.
        HttpClient::destroyInstance();
        // Cancelled responses of the shutdown arrive in the next frame.
        testsupport::stepFrames(1);
        EXPECT_EQ(engine::Ref::liveCount(), _liveAtStart) << "requests or responses leaked";
    }

    // Builds a request whose callback appends to `_seen`; the caller's reference is dropped after
    // sending, as real callers do.
    HttpRequest* makeRequest(const std::string& url, const std::string& tag) {
        auto* request = new HttpRequest();
        request->setUrl(url);
        request->setTag(tag);
        request->setResponseCallback([this](HttpClient* client, HttpResponse* response) {
            Seen seen;
            seen.succeed = response->isSucceed();
            seen.code = response->getResponseCode();
            // Copies by range rather than as a C string, so zero bytes in a body survive.
            seen.body.assign(response->getResponseData()->begin(), response->getResponseData()->end());
            seen.error = response->getErrorBuffer();
            seen.tag = response->getHttpRequest()->getTag();
            seen.clientWasNull = client == nullptr;
            // The null test comes first, so that a callback from a shut-down client does not ask
            // for an instance again.
            seen.clientWasInstance = client != nullptr && client == HttpClient::getInstance();
            seen.thread = std::this_thread::get_id();
            _seen.push_back(seen);
        });
        return request;
    }

    void send(const std::string& url, const std::string& tag, bool immediate = false) {
        HttpRequest* request = makeRequest(url, tag);
        if (immediate) {
            HttpClient::getInstance()->sendImmediate(request);
        } else {
            HttpClient::getInstance()->send(request);
        }
        // The client took its own reference when the request was sent, so the request lives on
        // until its callback has run.
        request->release();
    }

    // Finds a response by tag where the order of arrival is not fixed, as between queued and
    // immediate requests. It gives a copy of the first match, or nothing if no response with that
    // tag has come yet.
    std::optional<Seen> seenWithTag(const std::string& tag) const {
        for (const Seen& seen : _seen)
            if (seen.tag == tag) return seen;
        return std::nullopt;
    }

    // Returns false if the time runs out first. More than the given count may have arrived by
    // then. The callbacks run on this same thread during the wait, so the list needs no lock.
    bool waitForResponses(size_t count, double seconds = 10.0) {
        return testsupport::waitUntil([&] { return _seen.size() >= count; }, seconds);
    }

    HttpTestServer _server;
    std::vector<Seen> _seen;
    long _liveAtStart = 0;
};

// A loopback port with nothing listening on it.
int closedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed port asks the system to choose a free one, which getsockname reads back below.
    // The socket is never put into listening state, and it is closed before the port is used.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

TEST_F(HttpClientTest, DefaultTimeOutsAreThirtyAndSixtySeconds) {
    EXPECT_EQ(HttpClient::getInstance()->getTimeoutForConnect(), 30);
    EXPECT_EQ(HttpClient::getInstance()->getTimeoutForRead(), 60);
}

TEST_F(HttpClientTest, GetDeliversBodyOnTheEngineThread) {
    send(_server.url("/text"), "text");
    ASSERT_TRUE(waitForResponses(1));
    const Seen& seen = _seen[0];
    EXPECT_TRUE(seen.succeed);
    EXPECT_EQ(seen.code, 200);
    EXPECT_EQ(seen.body, "hello");
    EXPECT_STREQ(seen.error.c_str(), "");
    EXPECT_EQ(seen.tag, "text");
    EXPECT_TRUE(seen.clientWasInstance);
    EXPECT_EQ(seen.thread, std::this_thread::get_id());
}

TEST_F(HttpClientTest, ImmediateResponsesAlsoArriveOnTheEngineThread) {
    send(_server.url("/text"), "now", true);
    ASSERT_TRUE(waitForResponses(1));
    EXPECT_TRUE(_seen[0].succeed);
    EXPECT_EQ(_seen[0].body, "hello");
    EXPECT_EQ(_seen[0].thread, std::this_thread::get_id());
}

// No suite has to shut the client down to have its immediate threads joined: each thread ends
// with its request, also when the transfer failed.
TEST_F(HttpClientTest, ImmediateThreadIsJoinedBeforeItsCallbackRuns) {
    HttpClient* client = HttpClient::getInstance();
    // One success, one error status and one refused connection: the thread has to be joined after
    // each kind of ending.
    const std::string urls[] = {_server.url("/text"), _server.url("/status/500"),
                                "http://127.0.0.1:" + std::to_string(closedPort()) + "/"};
    // Callback i may see at most 2 - i threads: 2, then 1, then 0. These are upper limits because
    // other threads may have been joined already. A null client records 99, which fails the check.
    std::vector<size_t> countsInCallbacks;
    for (const std::string& url : urls) {
        auto* request = new HttpRequest();
        request->setUrl(url);
        request->setResponseCallback(
            [&](HttpClient* c, HttpResponse*) { countsInCallbacks.push_back(c ? c->getImmediateThreadCount() : 99); });
        client->sendImmediate(request);
        request->release();
    }
    // No frame has run since the sends, so all three threads still count, even if a transfer is
    // already done: joining happens on the way to the callback.
    EXPECT_EQ(client->getImmediateThreadCount(), 3u);
    ASSERT_TRUE(testsupport::waitUntil([&] { return countsInCallbacks.size() == 3; }, 10.0));
    // Each callback saw its own thread joined already; the last one saw none left.
    for (size_t i = 0; i < countsInCallbacks.size(); ++i) EXPECT_LE(countsInCallbacks[i], 2u - i) << i;
    EXPECT_EQ(client->getImmediateThreadCount(), 0u);
}

TEST_F(HttpClientTest, QueuedRequestsRunOneAtATimeInOrder) {
    const int count = 6;
    for (int i = 0; i < count; ++i) send(_server.url("/seq/" + std::to_string(i)), std::to_string(i));
    ASSERT_TRUE(waitForResponses(count));
    std::vector<int> expected;
    for (int i = 0; i < count; ++i) expected.push_back(i);
    // Three things are checked apart: the order in which the server got the requests, that no two
    // of them overlapped, and the order of the callbacks.
    EXPECT_EQ(_server.seqOrder(), expected);
    EXPECT_FALSE(_server.sawOverlap());
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(_seen[i].tag, std::to_string(i)) << "delivered out of order at " << i;
        EXPECT_EQ(_seen[i].body, "seq " + std::to_string(i));
    }
}

TEST_F(HttpClientTest, ImmediateRequestOvertakesASlowQueuedOne) {
    send(_server.url("/hold"), "slow");
    send(_server.url("/text"), "queued behind");
    // Waits until the slow request has really reached the server and occupies the queue. Without
    // this the immediate one could finish first merely by starting earlier.
    ASSERT_TRUE(_server.waitForHolding(1));
    send(_server.url("/text"), "immediate", true);
    ASSERT_TRUE(waitForResponses(1));
    EXPECT_EQ(_seen[0].tag, "immediate");
    EXPECT_TRUE(_seen[0].succeed);

    // Lets the held request finish; only then can the one queued behind it run.
    _server.release();
    ASSERT_TRUE(waitForResponses(3));
    EXPECT_EQ(_seen[1].tag, "slow");
    EXPECT_EQ(_seen[1].body, "released");
    EXPECT_EQ(_seen[2].tag, "queued behind");
}

TEST_F(HttpClientTest, ErrorStatusesAreNotSucceededAndKeepStatusAndBody) {
    // 400 is the lowest status that counts as a failure, so it marks the boundary. The 204 sent
    // after these shows a success that is neither 200 nor has a body.
    const long statuses[] = {400, 404, 500, 503};
    for (long status : statuses) send(_server.url("/status/" + std::to_string(status)), std::to_string(status));
    send(_server.url("/status/204"), "204");
    ASSERT_TRUE(waitForResponses(5));
    for (long status : statuses) {
        std::optional<Seen> seen = seenWithTag(std::to_string(status));
        ASSERT_TRUE(seen) << status;
        EXPECT_FALSE(seen->succeed) << status;
        EXPECT_EQ(seen->code, status);
        EXPECT_EQ(seen->body, "status " + std::to_string(status));
        // Unlike a transport failure, which reports status 0 and no body, an error status comes
        // with its status, its body and an error text.
        EXPECT_NE(seen->error, "") << status;
    }
    std::optional<Seen> noContent = seenWithTag("204");
    ASSERT_TRUE(noContent);
    EXPECT_TRUE(noContent->succeed) << "a status below 400 counts as success";
    EXPECT_EQ(noContent->code, 204);
}

TEST_F(HttpClientTest, TransportFailuresHaveStatusZeroAndAnErrorText) {
    // A refused connection, a missing address and two schemes that are not HTTP must all look the
    // same to the callback: no success, status 0, some error text and an empty body.
    struct Case {
        const char* tag;
        std::string url;
    } cases[] = {
        {"refused", "http://127.0.0.1:" + std::to_string(closedPort()) + "/text"},
        {"empty url", ""},
        {"file scheme", "file:///etc/hostname"},
        {"other scheme", "ftp://127.0.0.1/x"},
    };
    for (const Case& c : cases) send(c.url, c.tag);
    ASSERT_TRUE(waitForResponses(std::size(cases)));
    for (const Case& c : cases) {
        std::optional<Seen> seen = seenWithTag(c.tag);
        ASSERT_TRUE(seen) << c.tag;
        EXPECT_FALSE(seen->succeed) << c.tag;
        EXPECT_EQ(seen->code, 0) << c.tag;
        EXPECT_NE(seen->error, "") << c.tag;
        EXPECT_EQ(seen->body, "") << c.tag;
    }
    // The worker carries on after failures.
    send(_server.url("/text"), "after");
    ASSERT_TRUE(waitForResponses(std::size(cases) + 1));
    // The last entry is the new request, since the failed ones had all been delivered before it
    // was sent.
    EXPECT_TRUE(_seen.back().succeed);
}

TEST_F(HttpClientTest, EmptyAndLargeBinaryBodiesArriveIntact) {
    send(_server.url("/empty"), "empty");
    send(_server.url("/big"), "big");
    // The same body goes over both paths, the queue and a separate thread, so each has to gather a
    // large response completely.
    send(_server.url("/big"), "big immediate", true);
    ASSERT_TRUE(waitForResponses(3, 30.0));
    std::optional<Seen> empty = seenWithTag("empty");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->succeed);
    EXPECT_EQ(empty->code, 200);
    EXPECT_EQ(empty->body.size(), 0u);
    const std::vector<char>& expected = HttpTestServer::bigBody();
    for (const char* tag : {"big", "big immediate"}) {
        std::optional<Seen> big = seenWithTag(tag);
        ASSERT_TRUE(big) << tag;
        EXPECT_TRUE(big->succeed) << tag;
        // std::equal below reads as many bytes from the received body as the expected one has, so
        // a shorter body must stop the test here.
        ASSERT_EQ(big->body.size(), expected.size()) << tag;
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), big->body.begin())) << tag;
    }
}

TEST_F(HttpClientTest, PostSendsBodyAndHeaders) {
    HttpRequest* request = makeRequest(_server.url("/echo"), "post");
    request->setRequestType(HttpRequest::Type::POST);
    // The zero byte in the middle shows that the length passed along is what counts, not a
    // terminator.
    const char body[] = {'a', '\0', 'b', '=', 'c'};
    request->setRequestData(body, sizeof body);
    request->setHeaders({"X-Probe: 42", "Content-Type: application/octet-stream"});
    HttpClient::getInstance()->send(request);
    // Changing the request after sending does not change what goes on the wire.
    request->setUrl(_server.url("/text"));
    request->setRequestData("changed", 7);
    request->release();

    // A GET drops the data that was set on it, and without the probe header the echoed middle
    // field is empty too, which gives "GET||".
    HttpRequest* get = makeRequest(_server.url("/echo"), "get");
    get->setRequestData("ignored for GET", 15);
    HttpClient::getInstance()->send(get);
    get->release();

    ASSERT_TRUE(waitForResponses(2));
    // The length is spelled out because the literal holds a zero byte: "POST|" is 5, "42|" is 3
    // and the body 5, together 13.
    EXPECT_EQ(seenWithTag("post").value_or(Seen{}).body, std::string("POST|42|a\0b=c", 13));
    EXPECT_EQ(seenWithTag("get").value_or(Seen{}).body, "GET||");
}

TEST_F(HttpClientTest, ReadTimeOutEndsTheRequest) {
    HttpClient::getInstance()->setTimeoutForRead(1);
    // The server holds this request and is not told to release it, so only the time-out of one
    // second can end it, well within the ten seconds of the wait.
    send(_server.url("/hold"), "held");
    ASSERT_TRUE(waitForResponses(1));
    EXPECT_FALSE(_seen[0].succeed);
    EXPECT_EQ(_seen[0].code, 0);
    // Leaves out the first letter so that both spellings, with a capital or a small t, match.
    EXPECT_NE(_seen[0].error.find("imed out"), std::string::npos) << _seen[0].error;
}

TEST_F(HttpClientTest, BodyLargerThanTheLimitIsAnError) {
    // The limit is per response: the large body breaks it, and the five bytes of "hello" sent
    // after it still arrive as a success.
    HttpClient::getInstance()->setMaxResponseSize(1000);
    send(_server.url("/big"), "big");
    send(_server.url("/text"), "small");
    ASSERT_TRUE(waitForResponses(2));
    EXPECT_FALSE(seenWithTag("big").value_or(Seen{}).succeed);
    EXPECT_NE(seenWithTag("big").value_or(Seen{}).error.find("larger than 1000 bytes"), std::string::npos);
    EXPECT_TRUE(seenWithTag("small").value_or(Seen{}).succeed);
}

TEST_F(HttpClientTest, ShutdownCancelsEveryUnfinishedRequestAndJoins) {
    send(_server.url("/hold"), "in flight");
    send(_server.url("/text"), "waiting");
    send(_server.url("/hold"), "immediate in flight", true);
    // Both held requests must be at the server before the shutdown. That pins down three states:
    // one queued request in transfer, one still waiting behind it and one immediate in transfer.
    ASSERT_TRUE(_server.waitForHolding(2));

    // Returns without the server ever answering: the transfers are aborted, not awaited.
    HttpClient::destroyInstance();
    EXPECT_TRUE(_seen.empty()) << "responses go through the engine thread's queue";
    testsupport::stepFrames(1);
    // One frame is enough for all three, since the shutdown has already put their responses into
    // the engine thread's queue.
    ASSERT_EQ(_seen.size(), 3u);
    for (const Seen& seen : _seen) {
        EXPECT_FALSE(seen.succeed) << seen.tag;
        EXPECT_EQ(seen.code, 0) << seen.tag;
        EXPECT_NE(seen.error.find("cancelled"), std::string::npos) << seen.tag << ": " << seen.error;
        // The instance is gone when these callbacks run, so they get null and must check the
        // client before using it.
        EXPECT_TRUE(seen.clientWasNull) << seen.tag;
    }
    // The queue keeps its order in cancellation too.
    EXPECT_TRUE(seenWithTag("in flight"));
    // The immediate request is left out because its place among the queued ones is not fixed.
    std::vector<std::string> queuedTags;
    for (const Seen& seen : _seen)
        if (seen.tag != "immediate in flight") queuedTags.push_back(seen.tag);
    EXPECT_EQ(queuedTags, (std::vector<std::string>{"in flight", "waiting"}));

    // A fresh client works after a shutdown.
    _server.release();
    send(_server.url("/text"), "fresh");
    // Three cancelled responses are already in the list, so the fourth is the new one.
    ASSERT_TRUE(waitForResponses(4));
    EXPECT_TRUE(_seen.back().succeed);
}

TEST_F(HttpClientTest, RequestLivesUntilItsCallbackRanAndNullIsIgnored) {
    HttpClient::getInstance()->send(nullptr);
    HttpClient::getInstance()->sendImmediate(nullptr);
    // Counted after the two null sends, so anything created by getting the client does not blur
    // the comparison.
    long before = engine::Ref::liveCount();
    send(_server.url("/text"), "alive");
    // send() has already dropped the test's own reference, so the one extra object is alive only
    // because the client holds it.
    EXPECT_EQ(engine::Ref::liveCount(), before + 1) << "the client holds the request";
    ASSERT_TRUE(waitForResponses(1));
    EXPECT_EQ(_seen[0].tag, "alive");
    // The callback kept copies only, so nothing of the request or response may remain.
    EXPECT_EQ(engine::Ref::liveCount(), before) << "request and response are released after the callback";
}

}  // namespace
