// The progress callback is the one this job's contract names; libcurl still supports it.
#define CURL_DISABLE_DEPRECATION 1

#include "src/resource/DataManager.h"

#include <curl/curl.h>
#include <sys/stat.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <utility>

#include "engine/app/Director.h"
#include "engine/base/CheckedNumber.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Scheduler.h"
#include "engine/network/CurlHandles.h"
#include "engine/platform/PlatformLog.h"
#include "src/common/MKSettings.h"
#include "src/resource/DownloadCheck.h"
#include "src/resource/DownloadPool.h"
#include "src/resource/PackageUnpacker.h"
#include "src/resource/ResourceHandles.h"
#include "src/resource/UpgradeManagerDelegate.h"

using resource_handles::UniqueFile;

// What a worker shares with its job node. The worker reads the texts and writes lastPercent;
// owner and the reports' effects belong to the engine thread.
struct DataManager::Task : std::enable_shared_from_this<DataManager::Task> {
    std::string url;
    std::string storagePath;
    engine::Scheduler* scheduler = nullptr;
    // The job's downloading flag; cleared on the engine thread when the final report runs.
    std::atomic<bool> running{true};
    // Last whole percentage posted; this worker's own.
    int lastPercent = 0;
    // The limits, read from the settings on the engine thread when the job started.
    long long maxDownloadBytes = 0;
    long long maxEntryBytes = 0;
    // Set when the job node goes: a transfer still running is abandoned (nothing is kept).
    std::atomic<bool> cancelled{false};
    // The job node, or null once it has been released. Engine thread only.
    DataManager* owner = nullptr;
    // The task's place in the worker queue. Engine thread only.
    DownloadPool::Ticket ticket = 0;
    // Set when the final report is posted; then the engine thread ends the task when it runs.
    std::atomic<bool> finalPosted{false};
    // Set by whoever ends the task (see activeWorkers), so it ends once.
    std::atomic<bool> ended{false};
};

namespace {

// The flag that tells the workers to stop at process exit.
std::atomic<bool> s_aborting{false};

// Started tasks not ended yet: waiting, running, or with their final report on its way.
std::atomic<int> s_unfinished{0};

void endTask(DataManager::Task& task) {
    if (!task.ended.exchange(true)) s_unfinished.fetch_sub(1);
}

void waitForWorkersAtExit() { DataManager::abortWorkers(DataManager::kExitWaitSeconds); }

// Temporary names in use by this process's workers: two jobs for one file (a queue may hold the
// same URL twice) must not write one temporary file. A name left by a killed process is reused
// (truncated) by the next job for that file.
std::mutex s_temporaryMutex;
std::set<std::string> s_temporaryNames;

class TemporaryName {
public:
    explicit TemporaryName(const std::string& finalPath) {
        std::lock_guard<std::mutex> lock(s_temporaryMutex);
        for (int n = 1;; ++n) {
            _path = finalPath + ".part" + (n == 1 ? std::string() : std::to_string(n));
            if (s_temporaryNames.insert(_path).second) break;
        }
    }
    ~TemporaryName() {
        std::lock_guard<std::mutex> lock(s_temporaryMutex);
        s_temporaryNames.erase(_path);
    }
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;
    const std::string& path() const { return _path; }

private:
    std::string _path;
};

// Where a transfer's bytes go, with the count that the size limit is checked against.
struct Sink {
    FILE* file = nullptr;
    long long written = 0;
    long long limit = 0;
    bool overLimit = false;
    const std::atomic<bool>* cancelled = nullptr;
};

size_t writeLimited(void* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    if (s_aborting.load() || sink->cancelled->load()) return 0;
    const long long bytes = static_cast<long long>(size * count);
    // The block that would cross the limit is not written: nothing past it reaches the disk.
    if (bytes > sink->limit - sink->written) {
        sink->overLimit = true;
        return 0;
    }
    size_t done = DataManager::WriteMemoryCallback(data, size, count, sink->file);
    sink->written += static_cast<long long>(done * size);
    return done * size;
}

// A file name that names a file inside the storage folder.
bool isPlainFileName(const std::string& name) { return !name.empty() && name != "." && name != ".."; }

// Calls back the three handlers of a job made by create().
class DelegateProtocolImpl : public UpgradeManagerDelegate {
public:
    DelegateProtocolImpl(std::function<void(int)> onError, std::function<void(int)> onProgress,
                         std::function<void()> onSuccess)
        : _onError(std::move(onError)), _onProgress(std::move(onProgress)), _onSuccess(std::move(onSuccess)) {}
    void onError(DataManager::ErrorCode code) override {
        if (_onError) _onError(code);
    }
    void onProgress(int percent) override {
        if (_onProgress) _onProgress(percent);
    }
    void onSuccess() override {
        if (_onSuccess) _onSuccess();
    }

private:
    std::function<void(int)> _onError;
    std::function<void(int)> _onProgress;
    std::function<void()> _onSuccess;
};

std::string fileNameOf(const std::string& url) {
    size_t slash = url.rfind('/');
    return slash == std::string::npos ? url : url.substr(slash + 1);
}

}  // namespace

DataManager* DataManager::create(std::string url, std::string storagePath, std::function<void(int)> onError,
                                 std::function<void(int)> onProgress, std::function<void()> onSuccess) {
    auto* job = new DataManager(std::move(url), std::move(storagePath));
    job->init();
    job->_handlers =
        std::make_unique<DelegateProtocolImpl>(std::move(onError), std::move(onProgress), std::move(onSuccess));
    job->_delegate = job->_handlers.get();
    job->autorelease();
    return job;
}

DataManager::DataManager(std::string packageUrl, std::string storagePath)
    : _storagePath(std::move(storagePath)), _packageUrl(std::move(packageUrl)) {
    checkStoragePath();
}

DataManager::~DataManager() {
    if (!_task) return;
    // Reports still on their way find no job and are dropped; work not begun is never begun,
    // and a transfer under way is abandoned.
    _task->owner = nullptr;
    _task->cancelled.store(true);
    // Never taken by a worker: nothing else will end it.
    if (DownloadPool::shared().cancel(_task->ticket)) endTask(*_task);
}

void DataManager::update() {
    if (isDownloading()) return;
    // libcurl's process-wide set-up, on the engine thread before the first worker starts.
    engine::curl::globalInit();
    // Registered after the scheduler and the log exist, so the wait runs before they go.
    static std::once_flag exitHook;
    std::call_once(exitHook, [] { std::atexit(&waitForWorkersAtExit); });
    auto task = std::make_shared<Task>();
    task->url = _packageUrl;
    task->storagePath = _storagePath;
    task->maxDownloadBytes = MKSettings::current().maxDownloadBytes;
    task->maxEntryBytes = MKSettings::current().maxEntryBytes;
    task->scheduler = engine::Director::getInstance()->getScheduler();
    task->owner = this;
    if (_task) _task->owner = nullptr;
    _task = task;
    // A job that no worker can take is a failed job like any other: one error, on the engine
    // thread, in a later frame.
    auto refused = [task] {
        engine::log("dlr --> no download worker for %s", task->url.c_str());
        post(task, Report::Error, NetworkFailed);
        if (!task->finalPosted.load()) endTask(*task);
    };
    auto work = [task] {
        downloadAndUncompress(task);
        // Abandoned or stopped without a report: nothing is on its way.
        if (!task->finalPosted.load()) endTask(*task);
    };
    s_unfinished.fetch_add(1);
    task->ticket = DownloadPool::shared().submit(std::move(work), std::move(refused), _priority,
                                                 MKSettings::current().downloadWorkers);
}

void DataManager::setPriority(int priority) {
    _priority = priority;
    if (_task && _task->running.load()) DownloadPool::shared().reprioritize(_task->ticket, priority);
}

bool DataManager::isDownloading() const { return _task && _task->running.load(); }

void DataManager::setDelegate(UpgradeManagerDelegate* delegate) { _delegate = delegate; }

void DataManager::setPackageUrl(const char* url) { _packageUrl = url ? url : ""; }

void DataManager::setStoragePath(const char* path) {
    _storagePath = path ? path : "";
    checkStoragePath();
}

void DataManager::checkStoragePath() {
    if (!_storagePath.empty() && _storagePath.back() != '/') _storagePath += '/';
    engine::platformLog(engine::LOG_INFO, "NATIVE", "DataManager::checkStoragePath \xA3\xBA%s ", _storagePath.c_str());
    auto* files = engine::FileUtils::getInstance();
    if (!_storagePath.empty() && !files->isDirectoryExist(_storagePath)) files->createDirectory(_storagePath);
}

void DataManager::deleteRes(std::string path) {
    if (std::remove(path.c_str()) != 0) engine::log("can not remove downloaded zip file %s", path.c_str());
}

bool DataManager::createDirectory(const char* path) {
    // Writable by the application only: other users on the device may read the packages but
    // never replace what the avatar loads.
    if (mkdir(path, 0755) == 0) return true;
    struct stat st;
    return errno == EEXIST && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

void DataManager::destroyStoragePath(std::string path) {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

size_t DataManager::WriteMemoryCallback(void* data, size_t size, size_t count, void* file) {
    return std::fwrite(data, size, count, static_cast<FILE*>(file));
}

int DataManager::activeWorkers() { return s_unfinished.load(); }

int DataManager::workingJobs() { return DownloadPool::shared().pendingJobs(); }

int DataManager::activeJobs() { return DownloadPool::shared().runningJobs(); }

int DataManager::queuedJobs() { return DownloadPool::shared().queuedJobs(); }

int DataManager::workerThreads() { return DownloadPool::shared().workerThreads(); }

bool DataManager::abortWorkers(double seconds) {
    s_aborting.store(true);
    DownloadPool::shared().stop();
    return DownloadPool::shared().waitForWorkers(seconds);
}

bool DataManager::isHttpUrl(const std::string& url) {
    auto startsWith = [&url](const char* scheme) {
        size_t n = std::char_traits<char>::length(scheme);
        if (url.size() < n) return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

void DataManager::downloadAndUncompress(std::shared_ptr<Task> task) {
    // Released between being taken and starting: nobody waits for it.
    if (task->cancelled.load()) return;
    if (DownloadRes(task)) {
        bool unpacked = UnCompressTheRes(*task);
        post(task, unpacked ? Report::Success : Report::Error, UncompressFailed);
    }
}

bool DataManager::DownloadRes(const std::shared_ptr<Task>& task) {
    std::string fileName = fileNameOf(task->url);
    std::string localFile = task->storagePath + fileName;
    if (!isHttpUrl(task->url)) {
        engine::log("dlr --> only http and https urls are downloaded, refused %s", task->url.c_str());
        post(task, Report::Error, NetworkFailed);
        engine::log("error when download package");
        return false;
    }
    // A name such as ".." would make the local file the folder itself or its parent; a folder
    // under the file's name could never be replaced by it.
    struct stat st;
    if (!isPlainFileName(fileName) || (stat(localFile.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
        post(task, Report::Error, FileCreateFailed);
        engine::log("dlr --> can not create file %s", localFile.c_str());
        return false;
    }
    TemporaryName temporary(localFile);
    UniqueFile file(std::fopen(temporary.path().c_str(), "wb"));
    if (!file) {
        createDirectory(task->storagePath.c_str());
        post(task, Report::Error, FileCreateFailed);
        engine::log("dlr --> can not create file %s", localFile.c_str());
        return false;
    }
    Sink sink;
    sink.file = file.get();
    sink.limit = task->maxDownloadBytes;
    sink.cancelled = &task->cancelled;
    engine::curl::Easy curl = engine::curl::makeEasy();
    engine::log("%s", task->url.c_str());
    CURLcode result = CURLE_FAILED_INIT;
    curl_off_t announced = -1;
    if (curl) {
        CURL* c = curl.get();
        curl_easy_setopt(c, CURLOPT_URL, task->url.c_str());
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &writeLimited);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_PROGRESSFUNCTION, &CheckDownLoadFinish);
        curl_easy_setopt(c, CURLOPT_PROGRESSDATA, task.get());
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 5L);
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
        // A redirect must not lead to a file or another protocol either.
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        // A body announced as larger than the limit is refused before any of it arrives.
        curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(task->maxDownloadBytes));
        // An error page is a failed transfer: it must never be stored as the resource.
        curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
        result = curl_easy_perform(c);
        if (result == CURLE_OK) curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        curl.reset();
    }
    bool closed = std::fclose(file.release()) == 0;
    if (result != CURLE_OK || s_aborting.load() || task->cancelled.load()) {
        std::remove(temporary.path().c_str());
        // Stopped at exit, or its job released: nobody is left to hear of it.
        if (s_aborting.load()) return false;
        if (task->cancelled.load()) {
            engine::log("dlr --> abandoned %s: its job was released", task->url.c_str());
            return false;
        }
        if (sink.overLimit || result == CURLE_FILESIZE_EXCEEDED)
            engine::log("dlr --> %s is larger than the limit of %lld bytes", task->url.c_str(), task->maxDownloadBytes);
        post(task, Report::Error, NetworkFailed);
        engine::log("error when download package");
        return false;
    }
    // Blocks still buffered must reach the file before it is checked, unpacked or reported.
    if (!closed) {
        std::remove(temporary.path().c_str());
        post(task, Report::Error, FileCreateFailed);
        engine::log("dlr --> can not create file %s", localFile.c_str());
        return false;
    }
    // A wrong body never takes the file's name, so it is never counted as current and the next
    // request fetches the file again.
    const std::string wrong = DownloadCheck::problem(temporary.path(), fileName, sink.written, announced);
    if (!wrong.empty()) {
        std::remove(temporary.path().c_str());
        engine::log("downloaded file %s is %s", localFile.c_str(), wrong.c_str());
        post(task, Report::Error, NetworkFailed);
        engine::log("error when download package");
        return false;
    }
    if (std::rename(temporary.path().c_str(), localFile.c_str()) != 0) {
        std::remove(temporary.path().c_str());
        post(task, Report::Error, FileCreateFailed);
        engine::log("dlr --> can not create file %s", localFile.c_str());
        return false;
    }
    engine::log("dlr --> succeed downloading package %s", task->url.c_str());
    return true;
}

bool DataManager::UnCompressTheRes(const Task& task) {
    if (!DownloadCheck::hasArchiveName(task.url)) return true;
    PackageUnpacker::Options options;
    options.maxEntryBytes = task.maxEntryBytes;
    options.abort = &s_aborting;
    return PackageUnpacker::unpack(task.storagePath + fileNameOf(task.url), task.storagePath, options);
}

void DataManager::post(const std::shared_ptr<Task>& task, Report report, int value) {
    // At exit the engine thread is waiting for the workers and will run nothing more.
    if (s_aborting.load()) return;
    const bool final = report != Report::Progress;
    if (final) task->finalPosted.store(true);
    task->scheduler->performFunctionInEngineThread([task, report, value, final] {
        if (final) {
            task->running.store(false);
            endTask(*task);
        }
        if (DataManager* job = task->owner) job->deliver(report, value);
    });
}

void DataManager::deliver(Report report, int value) {
    // A handler may release the job (its host removes it); the job lives until the call ends.
    const engine::RefPtr<DataManager> keep(this);
    if (_delegate) {
        switch (report) {
            case Report::Progress: _delegate->onProgress(value); break;
            case Report::Error: _delegate->onError(static_cast<ErrorCode>(value)); break;
            case Report::Success: _delegate->onSuccess(); break;
        }
    }
}

int CheckDownLoadFinish(void* job, double dltotal, double dlnow, double, double) {
    auto* task = static_cast<DataManager::Task*>(job);
    // A non-zero answer makes libcurl end the transfer: the process is exiting.
    if (s_aborting.load() || task->cancelled.load()) return 1;
    // The totals come from the server's headers: a ratio that does not fit an int is not reported.
    std::optional<int> whole = dltotal > 0 ? engine::toInteger<int>(dlnow / dltotal * 100.0) : std::optional<int>(0);
    if (!whole) return 0;
    int percent = *whole;
    if (percent == task->lastPercent) return 0;
    task->lastPercent = percent;
    // The worker holds the task for the whole transfer, so the report can share it.
    DataManager::post(task->shared_from_this(), DataManager::Report::Progress, percent);
    engine::log("downloading... %d%%", percent);
    return 0;
}
