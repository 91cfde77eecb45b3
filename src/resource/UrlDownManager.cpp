#include "src/resource/UrlDownManager.h"

#include <cstdio>
#include <utility>

#include "engine/base/FileUtils.h"
#include "engine/base/RefPtr.h"
#include "src/resource/DataManager.h"
#include "src/resource/DownloadCheck.h"
#include "src/resource/PictureCheck.h"

UrlDownManager* UrlDownManager::create() {
    auto* queue = new UrlDownManager();
    queue->init();
    queue->autorelease();
    return queue;
}

namespace {

std::string afterLastSlash(const std::string& text) {
    size_t slash = text.rfind('/');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

}  // namespace

void UrlDownManager::addDownItem(std::string url, std::string folder, std::string fileName) {
    _items[url] = UrlDownManagerUrl{url, folder, fileName};
    const std::string present = folder + fileName;
    if (engine::FileUtils::getInstance()->isFileExist(present)) {
        const bool page = !PictureCheck::hasPictureName(fileName) && !DownloadCheck::hasHtmlName(fileName) &&
                          DownloadCheck::looksLikeHtml(present);
        if (!page && PictureCheck::isUsablePresent(present, fileName)) {
            ++_finished;
            return;
        }
        std::remove(present.c_str());
    }
    // Where the job puts the file: the folder, a "/" when it has none, the URL's file name.
    std::string written = folder;
    if (!written.empty() && written.back() != '/') written += '/';
    written += afterLastSlash(url);
    // The job is a child of the queue, so the queue outlives every report it receives.
    DataManager* job = DataManager::create(url, folder, nullptr, nullptr, [this, written] { onJobDone(written); });
    job->setPriority(_priority);
    _jobs.push_back(job);
    addChild(job);
}

void UrlDownManager::addCallBackFunc(std::function<void()> callback) { _callback = std::move(callback); }

void UrlDownManager::down() {
    if (static_cast<size_t>(_finished) < _items.size()) {
        for (DataManager* job : _jobs) job->update();
        return;
    }
    callBackIfDone();
}

void UrlDownManager::setPriority(int priority) {
    _priority = priority;
    for (DataManager* job : _jobs) job->setPriority(priority);
}

void UrlDownManager::onJobDone(const std::string& path) {
    if (!PictureCheck::isUsableDownload(path, afterLastSlash(path))) {
        std::remove(path.c_str());
        return;
    }
    downCallBack();
}

void UrlDownManager::downCallBack() {
    ++_finished;
    callBackIfDone();
}

void UrlDownManager::callBackIfDone() {
    if (static_cast<size_t>(_finished) < _items.size() || !_callback) return;
    // The callback may remove the queue from its parent; it lives until the call ends.
    const engine::RefPtr<UrlDownManager> keep(this);
    std::function<void()> callback = _callback;
    callback();
}
