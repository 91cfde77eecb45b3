#include "engine/network/HttpClient.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "engine/network/HttpTransfer.h"

namespace engine {
namespace {

// Read and written on the engine thread only; responses delivered after a shutdown see null.
HttpClient* s_instance = nullptr;
// Requests sent whose callback has not run; counted on the engine thread, read by tests waiting.
std::atomic<size_t> s_undelivered{0};

struct Job {
    HttpRequest* request = nullptr;  // retained by send; released on the engine thread
    TransferSpec params;
};

// Takes the outcome's body: a reply of megabytes is held once, by the response.
void deliver(HttpRequest* request, TransferOutcome& outcome) {
    auto* response = new HttpResponse(request);
    bool succeed = outcome.completed && outcome.status < 400;
    response->setSucceed(succeed);
    response->setResponseCode(outcome.status);
    response->setResponseData(std::move(outcome.body));
    if (!outcome.error.empty()) {
        response->setErrorBuffer(outcome.error);
    } else if (!succeed) {
        response->setErrorBuffer("HTTP status " + std::to_string(outcome.status));
    }
    // A copy: the callback may replace the request's callback while it runs.
    HttpRequest::Callback callback = request->getResponseCallback();
    if (callback) callback(s_instance, response);
    response->release();
    request->release();
    --s_undelivered;
}

}  // namespace

struct HttpClient::Impl {
    Scheduler* scheduler = nullptr;
    int connectTimeout = kDefaultConnectTimeout;
    int readTimeout = kDefaultReadTimeout;
    size_t maxResponseSize = kDefaultMaxResponseSize;

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> queue;  // guarded by mutex
    bool stopping = false;  // guarded by mutex
    std::atomic<bool> abort{false};
    std::thread worker;

    // Immediate threads not yet joined, by a number of their own. Each is joined on the engine
    // thread just before its response is delivered (its last act was posting it), so a thread
    // never outlives its request and no suite has to shut the client down to have them joined.
    // Shared with the posted deliveries, which may run after the client has gone.
    struct ImmediateThreads {
        std::map<unsigned long, std::thread> running;  // engine thread only
        unsigned long next = 0;
        void join(unsigned long id) {
            auto it = running.find(id);
            if (it == running.end()) return;  // joined by a shutdown already
            it->second.join();
            running.erase(it);
        }
        void joinAll() {
            for (auto& entry : running) entry.second.join();
            running.clear();
        }
    };
    std::shared_ptr<ImmediateThreads> immediates = std::make_shared<ImmediateThreads>();

    Job makeJob(HttpRequest* request) const {
        Job job;
        ++s_undelivered;
        request->retain();
        job.request = request;
        job.params.url = request->getUrl();
        job.params.post = request->getRequestType() == HttpRequest::Type::POST;
        if (job.params.post) job.params.body = request->getRequestData();
        job.params.headers = request->getHeaders();
        job.params.connectTimeout = connectTimeout;
        job.params.totalTimeout = readTimeout;
        job.params.maxResponseSize = maxResponseSize;
        return job;
    }

    // Any thread. `beforeDelivery` (may be empty) runs on the engine thread first.
    void post(HttpRequest* request, TransferOutcome outcome, std::function<void()> beforeDelivery = {}) {
        auto shared = std::make_shared<TransferOutcome>(std::move(outcome));
        scheduler->performFunctionInEngineThread([request, shared, before = std::move(beforeDelivery)] {
            if (before) before();
            deliver(request, *shared);
        });
    }

    void runWorker() {
        // One handle for the whole queue, so consecutive requests reuse their connection.
        HttpTransfer transfer;
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [this] { return stopping || !queue.empty(); });
                if (stopping) return;
                job = std::move(queue.front());
                queue.pop_front();
            }
            post(job.request, transfer.perform(job.params, abort));
        }
    }

    void shutdown() {
        std::deque<Job> unsent;
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
            unsent.swap(queue);
        }
        abort.store(true);
        wake.notify_all();
        if (worker.joinable()) worker.join();
        immediates->joinAll();
        for (Job& job : unsent) {
            TransferOutcome cancelled;
            cancelled.cancelled = true;
            cancelled.error = "cancelled: the HTTP client was shut down";
            post(job.request, std::move(cancelled));
        }
    }
};

HttpClient* HttpClient::getInstance() {
    if (s_instance == nullptr) {
        // A process that ends without shutting the client down still stops its transfers and
        // joins its threads instead of leaving them running into static destruction.
        static const bool registered = std::atexit([] { destroyInstance(); }) == 0;
        (void)registered;
        s_instance = new HttpClient();
    }
    return s_instance;
}

void HttpClient::destroyInstance() {
    HttpClient* client = s_instance;
    if (client == nullptr) return;
    s_instance = nullptr;
    delete client;
}

HttpClient::HttpClient() : _impl(std::make_unique<Impl>()) {
    curl::globalInit();
    // Taken now, on the engine thread, so the workers never reach for the frame loop themselves.
    _impl->scheduler = &engineScheduler();
}

HttpClient::~HttpClient() { _impl->shutdown(); }

void HttpClient::send(HttpRequest* request) {
    if (request == nullptr) {
        log("HttpClient: send ignores a null request");
        return;
    }
    Job job = _impl->makeJob(request);
    {
        std::lock_guard<std::mutex> lock(_impl->mutex);
        _impl->queue.push_back(std::move(job));
    }
    if (!_impl->worker.joinable()) _impl->worker = std::thread([impl = _impl.get()] { impl->runWorker(); });
    _impl->wake.notify_one();
}

void HttpClient::sendImmediate(HttpRequest* request) {
    if (request == nullptr) {
        log("HttpClient: sendImmediate ignores a null request");
        return;
    }
    Impl* impl = _impl.get();
    std::shared_ptr<Impl::ImmediateThreads> threads = impl->immediates;
    const unsigned long id = threads->next++;
    std::thread thread([impl, job = impl->makeJob(request), threads, id] {
        TransferOutcome outcome;
        {
            HttpTransfer transfer;
            outcome = transfer.perform(job.params, impl->abort);
        }
        // Nothing of the client is touched after this: a shutdown may be joining this thread.
        impl->post(job.request, std::move(outcome), [threads, id] { threads->join(id); });
    });
    threads->running.emplace(id, std::move(thread));
}

size_t HttpClient::getImmediateThreadCount() const { return _impl->immediates->running.size(); }

size_t HttpClient::undeliveredCount() { return s_undelivered.load(); }

void HttpClient::setTimeoutForConnect(int seconds) { _impl->connectTimeout = seconds < 0 ? 0 : seconds; }
int HttpClient::getTimeoutForConnect() const { return _impl->connectTimeout; }
void HttpClient::setTimeoutForRead(int seconds) { _impl->readTimeout = seconds < 0 ? 0 : seconds; }
int HttpClient::getTimeoutForRead() const { return _impl->readTimeout; }
void HttpClient::setMaxResponseSize(size_t bytes) { _impl->maxResponseSize = bytes; }
size_t HttpClient::getMaxResponseSize() const { return _impl->maxResponseSize; }

}  // namespace engine
