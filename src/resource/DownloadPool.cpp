#include "src/resource/DownloadPool.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>

#include "engine/base/Log.h"

namespace {

void startDetached(std::function<void()> body) { std::thread(std::move(body)).detach(); }

}  // namespace

DownloadPool& DownloadPool::shared() {
    static DownloadPool* pool = new DownloadPool();
    return *pool;
}

DownloadPool::DownloadPool() : _starter(&startDetached) {}

DownloadPool::Ticket DownloadPool::submit(std::function<void()> work, std::function<void()> refused, int priority,
                                          int limit) {
    std::unique_lock<std::mutex> lock(_mutex);
    // At the end of the process nobody is left to hear of the work.
    if (_stopped) return 0;
    const Ticket ticket = _next++;
    const Key key{priority, ticket};
    _queue.emplace(key, Entry{ticket, std::move(work), std::move(refused)});
    _keys.emplace(ticket, key);
    if (ensureWorkerLocked(std::max(1, limit))) return ticket;
    std::vector<std::function<void()>> refusals = takeRefusalsLocked();
    lock.unlock();
    for (std::function<void()>& refusal : refusals)
        if (refusal) refusal();
    return 0;
}

bool DownloadPool::ensureWorkerLocked(int limit) {
    // Workers between two jobs take the next one; a new one is needed only for work beyond them.
    const int between = _threads - _running;
    if (_threads >= limit || static_cast<int>(_queue.size()) <= between) return _threads > 0;
    ++_threads;
    try {
        _starter([this] { workerLoop(); });
    } catch (const std::exception& error) {
        --_threads;
        engine::log("download: no worker thread could be started (%s), %d running", error.what(), _threads);
    }
    return _threads > 0;
}

std::vector<std::function<void()>> DownloadPool::takeRefusalsLocked() {
    std::vector<std::function<void()>> refusals;
    refusals.reserve(_queue.size());
    for (auto& queued : _queue) refusals.push_back(std::move(queued.second.refused));
    _queue.clear();
    _keys.clear();
    return refusals;
}

void DownloadPool::workerLoop() {
    // Named so a thread list tells download workers from the rest.
    pthread_setname_np(pthread_self(), kWorkerThreadName);
    std::unique_lock<std::mutex> lock(_mutex);
    while (!_queue.empty()) {
        auto first = _queue.begin();
        Entry entry = std::move(first->second);
        _keys.erase(entry.ticket);
        _queue.erase(first);
        ++_running;
        lock.unlock();
        entry.work();
        // What the work holds goes before the worker counts as free again.
        entry = Entry();
        lock.lock();
        --_running;
    }
    // The last thing the worker does: the exit wait may end the process right after.
    --_threads;
    _workersGone.notify_all();
}

bool DownloadPool::cancel(Ticket ticket) {
    Entry dropped;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        auto key = _keys.find(ticket);
        if (key == _keys.end()) return false;
        auto queued = _queue.find(key->second);
        if (queued == _queue.end()) return false;
        dropped = std::move(queued->second);
        _queue.erase(queued);
        _keys.erase(key);
    }
    // `dropped` goes here, outside the lock: what it holds may be large.
    return true;
}

bool DownloadPool::reprioritize(Ticket ticket, int priority) {
    std::lock_guard<std::mutex> lock(_mutex);
    auto key = _keys.find(ticket);
    if (key == _keys.end()) return false;
    if (key->second.priority == priority) return true;
    auto queued = _queue.find(key->second);
    if (queued == _queue.end()) return false;
    Entry entry = std::move(queued->second);
    _queue.erase(queued);
    // A fresh order puts it behind the work already waiting at that priority.
    const Key moved{priority, _next++};
    _queue.emplace(moved, std::move(entry));
    key->second = moved;
    return true;
}

int DownloadPool::stop() {
    std::map<Key, Entry> dropped;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopped = true;
        dropped.swap(_queue);
        _keys.clear();
    }
    return static_cast<int>(dropped.size());
}

bool DownloadPool::waitForWorkers(double seconds) {
    std::unique_lock<std::mutex> lock(_mutex);
    return _workersGone.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return _threads == 0; });
}

int DownloadPool::pendingJobs() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _running + static_cast<int>(_queue.size());
}

int DownloadPool::runningJobs() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _running;
}

int DownloadPool::queuedJobs() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return static_cast<int>(_queue.size());
}

int DownloadPool::workerThreads() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _threads;
}

void DownloadPool::setThreadStarter(ThreadStarter starter) {
    std::lock_guard<std::mutex> lock(_mutex);
    _starter = starter ? std::move(starter) : ThreadStarter(&startDetached);
}
