#pragma once

#include <cstddef>
#include <memory>

namespace engine {

class HttpRequest;

// The engine's HTTP client on libcurl, one per process. Queued requests (send) run one at a
// time, in the order sent, on one worker thread; immediate requests (sendImmediate) get a thread
// each. Every request gets exactly one response, delivered on the engine thread through the
// scheduler's run-on-engine-thread queue, also when it failed or was cancelled by shutdown.
// All members are for the engine thread.
class HttpClient {
public:
    static constexpr int kDefaultConnectTimeout = 30;  // seconds
    static constexpr int kDefaultReadTimeout = 60;     // seconds, for the whole request
    static constexpr size_t kDefaultMaxResponseSize = 64u << 20;

    // Created on first use; the director must exist by then (responses go to its scheduler).
    static HttpClient* getInstance();
    // Aborts transfers in flight, joins every thread it started and answers each request that had
    // not completed with a cancelled response (not succeeded, status 0). Does nothing when there
    // is no instance. A later getInstance() starts a fresh client. Also runs at process exit.
    static void destroyInstance();

    // Queues `request` (retained until its callback has run). Null is ignored.
    void send(HttpRequest* request);
    // Runs `request` at once on a thread of its own (retained until its callback has run). The
    // thread is joined on the engine thread just before the callback runs, or by a shutdown.
    void sendImmediate(HttpRequest* request);
    // Immediate threads started and not yet joined.
    size_t getImmediateThreadCount() const;
    // Requests of the process sent (queued, in flight, or answered with the response still on
    // its way to the engine thread) whose callback has not run yet, over every client instance.
    static size_t undeliveredCount();

    // Apply to requests sent afterwards. A value of 0 means no limit.
    void setTimeoutForConnect(int seconds);
    int getTimeoutForConnect() const;
    void setTimeoutForRead(int seconds);
    int getTimeoutForRead() const;
    // A body that grows past this many bytes ends the transfer as not succeeded.
    void setMaxResponseSize(size_t bytes);
    size_t getMaxResponseSize() const;

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

private:
    HttpClient();
    ~HttpClient();

    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace engine
