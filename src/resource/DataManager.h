#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "engine/node/Node.h"

class UpgradeManagerDelegate;

// A download job: fetches one file from a URL into a storage folder on a download worker
// thread (libcurl), unpacks it there when its name ends in ".zip" (minizip), and reports
// progress and one final outcome to its delegate on the engine thread.
//
// Workers: started jobs wait in one queue for a bounded set of worker threads
// (MKSettings::downloadWorkers), higher priority first, then in the order started. A job that
// no worker can take (no thread can be created and none runs) reports NetworkFailed. A job
// released before a worker took it is dropped without a request; one released while it runs
// abandons its transfer, keeping nothing.
//
// Lifetime: the job is a node that a host keeps as a child. The worker never touches the node;
// it works on a task record that it shares with the node and that lives until the worker and
// every report it posted are done. A report whose job node has been released by then (its host
// went away) is dropped, so it never reaches the host's objects.
//
// Safety: only http and https URLs are fetched; a download larger than
// MKSettings::maxDownloadBytes and an entry unpacking to more than maxEntryBytes fail, with
// nothing kept past the limit. The transfer goes to a temporary file beside the final one
// (final name + ".part") that is renamed into place only when the transfer succeeded and its
// body passed DownloadCheck (fails with NetworkFailed otherwise), so a failed, oversized,
// killed or wrongly delivered transfer never leaves a file under the final name.
//
// At process exit the workers still running are told to stop (the transfer and the unpack check
// a shared abort flag) and are waited for, for at most kExitWaitSeconds; their reports are
// dropped.
class DataManager : public engine::Node {
public:
    enum ErrorCode {
        FileCreateFailed = 0,  // the local file cannot be opened for writing
        NetworkFailed = 1,     // the transfer failed (libcurl error, stall, HTTP status >= 400, a URL
                               // of another scheme, or a body over the size limit)
        UncompressFailed = 3,  // unpacking the archive failed at some step
    };

    // A job for `url` into `storagePath` whose delegate (owned by the job) calls the handlers.
    // Autoreleased: the caller keeps it by attaching it to a node. Handlers may be empty.
    static DataManager* create(std::string url, std::string storagePath, std::function<void(int)> onError,
                               std::function<void(int)> onProgress, std::function<void()> onSuccess);

    DataManager(std::string packageUrl, std::string storagePath);
    ~DataManager() override;

    // Queues the job for a download worker and returns at once; ignored while it is queued or
    // running. A finished job started again downloads the same URL over the same files.
    using engine::Node::update;
    void update();
    // True from update() until the final report has run.
    bool isDownloading() const;

    // Where the job queues among the others: higher first (0 by default; kFront goes before
    // every job of ordinary priority). Moves a job that is still waiting.
    static constexpr int kFront = 1000;
    void setPriority(int priority);
    int getPriority() const { return _priority; }

    // May be null. The job does not take ownership of a delegate set here.
    void setDelegate(UpgradeManagerDelegate* delegate);
    UpgradeManagerDelegate* getDelegate() const { return _delegate; }
    void setPackageUrl(const char* url);
    void setStoragePath(const char* path);
    const std::string& getPackageUrl() const { return _packageUrl; }
    // Always ends in "/" when not empty.
    const std::string& getStoragePath() const { return _storagePath; }

    // Adds the trailing "/", logs the path, and creates the folder (with its parents) when
    // missing.
    void checkStoragePath();

    // Removes a file; logs when that fails.
    static void deleteRes(std::string path);
    // Creates one directory level with permissions 0755 under the process's creation mask, like
    // the application's other folders. True when created or already there.
    static bool createDirectory(const char* path);
    // Removes the directory tree at `path`, in-process.
    static void destroyStoragePath(std::string path);

    // libcurl write callback: `file` is the open FILE*.
    static size_t WriteMemoryCallback(void* data, size_t size, size_t count, void* file);

    // Started jobs not ended yet: waiting for a worker, running, or with their final report on
    // its way to the engine thread (0 once every outcome has been delivered or dropped). The
    // query to wait on for quiet, while the engine thread runs what was posted to it.
    static int activeWorkers();
    // Jobs a worker is running now (activeJobs() + queuedJobs(), read one after the other, may
    // miss a job moving from the queue to a worker: wait on activeWorkers()).
    static int activeJobs();
    // Jobs running or waiting for a worker, counted at one moment (final reports may still be
    // on their way).
    static int workingJobs();
    // Jobs waiting for a free worker.
    static int queuedJobs();
    // Download worker threads alive (at most MKSettings::downloadWorkers).
    static int workerThreads();

    // How long the process's exit waits for running workers.
    static constexpr double kExitWaitSeconds = 2.0;
    // Tells every running worker to stop (no further reports are posted) and waits for them for
    // at most `seconds`; true when none is left. Runs at process exit; the flag stays set.
    static bool abortWorkers(double seconds);
    // Whether a URL has a scheme the jobs fetch ("http://" or "https://", any case).
    static bool isHttpUrl(const std::string& url);

    struct Task;

private:
    enum class Report { Progress, Error, Success };

    static void downloadAndUncompress(std::shared_ptr<Task> task);
    static bool DownloadRes(const std::shared_ptr<Task>& task);
    static bool UnCompressTheRes(const Task& task);
    static void post(const std::shared_ptr<Task>& task, Report report, int value);
    void deliver(Report report, int value);

    std::string _storagePath;
    std::string _packageUrl;
    // Not owned; the handlers of create() when set there.
    UpgradeManagerDelegate* _delegate = nullptr;
    // The delegate create() made for its handlers; it stays until the job goes, so a delegate
    // set over it later never frees or is freed by the job.
    std::unique_ptr<UpgradeManagerDelegate> _handlers;
    // The running (or last) task; its flag is the job's downloading flag.
    std::shared_ptr<Task> _task;
    int _priority = 0;

    friend int CheckDownLoadFinish(void* job, double dltotal, double dlnow, double ultotal, double ulnow);
};

// libcurl progress callback of a job's worker; `job` is the worker's task. Posts a progress
// report once per new whole percentage and always lets the transfer continue.
int CheckDownLoadFinish(void* job, double dltotal, double dlnow, double ultotal, double ulnow);
