#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

// The worker threads of the download jobs: a job waits in one queue, ordered by priority (higher
// first, then in the order queued), until one of at most `limit` workers takes it. Workers are
// started when work is queued and end when the queue is empty, so an idle module holds no
// download thread.
//
// A worker that cannot be created (the process is out of threads or address space) is not
// fatal: the work waits for the workers already running, and when there are none it is handed
// back to the caller as refused, to be reported as a failed job.
class DownloadPool {
public:
    // The name every worker thread carries (at most 15 characters, the system's limit).
    static constexpr const char* kWorkerThreadName = "moreka-download";

    using Ticket = std::uint64_t;
    // Starts one thread running `body`; throws std::system_error when it cannot.
    using ThreadStarter = std::function<void(std::function<void()> body)>;

    // The process's pool (never freed, so a worker still running at exit finds it).
    static DownloadPool& shared();

    DownloadPool();
    DownloadPool(const DownloadPool&) = delete;
    DownloadPool& operator=(const DownloadPool&) = delete;

    // Queues `work` and makes sure a worker will take it, starting one when fewer than `limit`
    // run. When no worker runs and none can be started, `work` is not kept: the queued work that
    // can no longer run (this one included) is answered through the refusals of each, called on
    // this thread before submit returns. Answers the work's ticket (0 when refused at once).
    Ticket submit(std::function<void()> work, std::function<void()> refused, int priority, int limit);
    // Removes work that no worker has taken yet; false when it has started, ended, or is unknown.
    bool cancel(Ticket ticket);
    // Moves work that is still waiting to another priority (behind the work already there).
    bool reprioritize(Ticket ticket, int priority);

    // Drops every waiting work without running it or its refusal, and refuses new work (for the
    // end of the process); answers how many were dropped.
    int stop();
    // Waits at most `seconds` until no worker thread is left.
    bool waitForWorkers(double seconds);

    // Work running or waiting, counted at one moment (a worker moving work from one to the other
    // never makes it look as if there were none).
    int pendingJobs() const;
    int runningJobs() const;
    int queuedJobs() const;
    int workerThreads() const;

    // Replaces how workers are started (the default starts a detached std::thread).
    void setThreadStarter(ThreadStarter starter);

private:
    // Higher priority first, then the order of submission.
    struct Key {
        int priority;
        Ticket order;
        bool operator<(const Key& other) const {
            return priority != other.priority ? priority > other.priority : order < other.order;
        }
    };
    struct Entry {
        Ticket ticket = 0;
        std::function<void()> work;
        std::function<void()> refused;
    };

    void workerLoop();
    // Starts a worker when fewer than `limit` run; answers whether one runs afterwards.
    bool ensureWorkerLocked(int limit);
    std::vector<std::function<void()>> takeRefusalsLocked();

    mutable std::mutex _mutex;
    std::condition_variable _workersGone;
    std::map<Key, Entry> _queue;
    std::map<Ticket, Key> _keys;
    Ticket _next = 1;
    int _running = 0;
    int _threads = 0;
    bool _stopped = false;
    ThreadStarter _starter;
};
