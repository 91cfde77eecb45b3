// The progress callback is the one this job's contract names; libcurl still supports it.
#define CURL_DISABLE_DEPRECATION 1

#include "src/resource/DataManager.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/app/Director.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/PlatformLog.h"
#include "src/resource/PackageUnpacker.h"
#include "src/resource/ResourceHandles.h"
#include "src/resource/UpgradeManagerDelegate.h"

using resource_handles::UniqueCurl;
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
    // The job node, or null once it has been released. Engine thread only.
    DataManager* owner = nullptr;
};

namespace {

std::atomic<int> s_activeWorkers{0};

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

bool endsWithZip(const std::string& url) {
    size_t dot = url.rfind('.');
    return dot != std::string::npos && url.compare(dot, std::string::npos, ".zip") == 0;
}

// libcurl's global set-up is not thread-safe; it runs once on the engine thread before the
// first worker starts.
void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

DataManager* DataManager::create(std::string url, std::string storagePath, std::function<void(int)> onError,
                                 std::function<void(int)> onProgress, std::function<void()> onSuccess) {
    auto* job = new DataManager(std::move(url), std::move(storagePath));
    job->init();
    job->_delegate = new DelegateProtocolImpl(std::move(onError), std::move(onProgress), std::move(onSuccess));
    job->_ownsDelegate = true;
    job->autorelease();
    return job;
}

DataManager::DataManager(std::string packageUrl, std::string storagePath)
    : _storagePath(std::move(storagePath)), _packageUrl(std::move(packageUrl)) {
    checkStoragePath();
}

DataManager::~DataManager() {
    // Reports still on their way find no job and are dropped.
    if (_task) _task->owner = nullptr;
    if (_ownsDelegate) delete _delegate;
}

void DataManager::update() {
    if (isDownloading()) return;
    initCurlOnce();
    auto task = std::make_shared<Task>();
    task->url = _packageUrl;
    task->storagePath = _storagePath;
    task->scheduler = engine::Director::getInstance()->getScheduler();
    task->owner = this;
    if (_task) _task->owner = nullptr;
    _task = task;
    s_activeWorkers.fetch_add(1);
    std::thread(&DataManager::downloadAndUncompress, std::move(task)).detach();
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
    // The mode is set with chmod instead of clearing the process's creation mask: the mask is
    // shared by every thread, and several workers create folders at once.
    if (mkdir(path, 0777) == 0) {
        chmod(path, 0777);
        return true;
    }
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

int DataManager::activeWorkers() { return s_activeWorkers.load(); }

void DataManager::downloadAndUncompress(std::shared_ptr<Task> task) {
    if (DownloadRes(task)) post(task, UnCompressTheRes(*task) ? Report::Success : Report::Error, UncompressFailed);
    task.reset();
    s_activeWorkers.fetch_sub(1);
}

bool DataManager::DownloadRes(const std::shared_ptr<Task>& task) {
    std::string localFile = task->storagePath + fileNameOf(task->url);
    UniqueFile file(std::fopen(localFile.c_str(), "wb"));
    if (!file) {
        createDirectory(task->storagePath.c_str());
        post(task, Report::Error, FileCreateFailed);
        engine::log("dlr --> can not create file %s", localFile.c_str());
        return false;
    }
    UniqueCurl curl(curl_easy_init());
    engine::log("%s", task->url.c_str());
    CURLcode result = CURLE_FAILED_INIT;
    if (curl) {
        CURL* c = curl.get();
        curl_easy_setopt(c, CURLOPT_URL, task->url.c_str());
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &DataManager::WriteMemoryCallback);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, file.get());
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_PROGRESSFUNCTION, &CheckDownLoadFinish);
        curl_easy_setopt(c, CURLOPT_PROGRESSDATA, task.get());
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 5L);
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
        // An error page is a failed transfer: it must never be stored as the resource.
        curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
        result = curl_easy_perform(c);
        curl.reset();
    }
    if (result != CURLE_OK) {
        post(task, Report::Error, NetworkFailed);
        engine::log("error when download package");
        return false;
    }
    // Blocks still buffered must reach the file before it is unpacked or reported.
    if (std::fclose(file.release()) != 0) {
        post(task, Report::Error, FileCreateFailed);
        engine::log("dlr --> can not create file %s", localFile.c_str());
        return false;
    }
    engine::log("dlr --> succeed downloading package %s", task->url.c_str());
    return true;
}

bool DataManager::UnCompressTheRes(const Task& task) {
    if (!endsWithZip(task.url)) return true;
    return PackageUnpacker::unpack(task.storagePath + fileNameOf(task.url), task.storagePath);
}

void DataManager::post(const std::shared_ptr<Task>& task, Report report, int value) {
    task->scheduler->performFunctionInEngineThread([task, report, value] {
        if (report != Report::Progress) task->running.store(false);
        if (DataManager* job = task->owner) job->deliver(report, value);
    });
}

void DataManager::deliver(Report report, int value) {
    // A handler may release the job (its host removes it); the job lives until the call ends.
    retain();
    if (_delegate) {
        switch (report) {
            case Report::Progress: _delegate->onProgress(value); break;
            case Report::Error: _delegate->onError(static_cast<ErrorCode>(value)); break;
            case Report::Success: _delegate->onSuccess(); break;
        }
    }
    release();
}

int CheckDownLoadFinish(void* job, double dltotal, double dlnow, double, double) {
    auto* task = static_cast<DataManager::Task*>(job);
    int percent = dltotal > 0 ? static_cast<int>(dlnow / dltotal * 100.0) : 0;
    if (percent == task->lastPercent) return 0;
    task->lastPercent = percent;
    // The worker holds the task for the whole transfer, so the report can share it.
    DataManager::post(task->shared_from_this(), DataManager::Report::Progress, percent);
    engine::log("downloading... %d%%", percent);
    return 0;
}
