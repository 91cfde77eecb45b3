#include "engine/network/HttpClient.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "engine/network/HttpTransfer.h"

namespace engine {
namespace {

// Read and written on the engine thread only; responses delivered after a shutdown see null.
HttpClient* s_instance = nullptr;

struct Job {
    HttpRequest* request = nullptr;  // retained by send; released on the engine thread
    TransferSpec spec;
};

void deliver(HttpRequest* request, const TransferOutcome& outcome) {
    auto* response = new HttpResponse(request);
    bool succeed = outcome.completed && outcome.status < 400;
    response->setSucceed(succeed);
    response->setResponseCode(outcome.status);
    response->setResponseData(outcome.body);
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

    struct Immediate {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<Immediate> immediates;  // engine thread only

    Job makeJob(HttpRequest* request) const {
        Job job;
        request->retain();
        job.request = request;
        job.spec.url = request->getUrl();
        job.spec.post = request->getRequestType() == HttpRequest::Type::POST;
        if (job.spec.post) job.spec.body = request->getRequestData();
        job.spec.headers = request->getHeaders();
        job.spec.connectTimeout = connectTimeout;
        job.spec.totalTimeout = readTimeout;
        job.spec.maxResponseSize = maxResponseSize;
        return job;
    }

    // Any thread.
    void post(HttpRequest* request, TransferOutcome outcome) {
        auto shared = std::make_shared<TransferOutcome>(std::move(outcome));
        scheduler->performFunctionInEngineThread([request, shared] { deliver(request, *shared); });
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
            post(job.request, transfer.perform(job.spec, abort));
        }
    }

    void reapFinishedImmediates() {
        for (auto it = immediates.begin(); it != immediates.end();) {
            if (it->done->load()) {
                it->thread.join();
                it = immediates.erase(it);
            } else {
                ++it;
            }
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
        for (Immediate& immediate : immediates) immediate.thread.join();
        immediates.clear();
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
    HttpTransfer::globalInit();
    // Taken now, on the engine thread, so the workers never reach for the director themselves.
    _impl->scheduler = Director::getInstance()->getScheduler();
}

HttpClient::~HttpClient() {
    _impl->shutdown();
}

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
    _impl->reapFinishedImmediates();
    auto done = std::make_shared<std::atomic<bool>>(false);
    Impl* impl = _impl.get();
    std::thread thread([impl, job = _impl->makeJob(request), done] {
        HttpTransfer transfer;
        impl->post(job.request, transfer.perform(job.spec, impl->abort));
        done->store(true);
    });
    _impl->immediates.push_back({std::move(thread), done});
}

void HttpClient::setTimeoutForConnect(int seconds) { _impl->connectTimeout = seconds < 0 ? 0 : seconds; }
int HttpClient::getTimeoutForConnect() const { return _impl->connectTimeout; }
void HttpClient::setTimeoutForRead(int seconds) { _impl->readTimeout = seconds < 0 ? 0 : seconds; }
int HttpClient::getTimeoutForRead() const { return _impl->readTimeout; }
void HttpClient::setMaxResponseSize(size_t bytes) { _impl->maxResponseSize = bytes; }
size_t HttpClient::getMaxResponseSize() const { return _impl->maxResponseSize; }

}  // namespace engine
