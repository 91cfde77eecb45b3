#include "src/resource/UrlDownManager.h"

#include <utility>

#include "engine/base/FileUtils.h"
#include "src/resource/DataManager.h"

UrlDownManager* UrlDownManager::create() {
    auto* queue = new UrlDownManager();
    queue->init();
    queue->autorelease();
    return queue;
}

void UrlDownManager::addDownItem(std::string url, std::string folder, std::string fileName) {
    _items[url] = UrlDownManagerUrl{url, folder, fileName};
    if (engine::FileUtils::getInstance()->isFileExist(folder + fileName)) {
        ++_finished;
        return;
    }
    // The job is a child of the queue, so the queue outlives every report it receives.
    DataManager* job = DataManager::create(url, folder, nullptr, nullptr, [this] { downCallBack(); });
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

void UrlDownManager::downCallBack() {
    ++_finished;
    callBackIfDone();
}

void UrlDownManager::callBackIfDone() {
    if (static_cast<size_t>(_finished) < _items.size() || !_callback) return;
    // The callback may remove the queue from its parent; it lives until the call ends.
    retain();
    std::function<void()> callback = _callback;
    callback();
    release();
}
