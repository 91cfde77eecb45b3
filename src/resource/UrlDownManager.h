#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/node/Node.h"

class DataManager;

// One queued file: where it comes from, the folder it goes into, and its name there.
struct UrlDownManagerUrl {
    std::string url;
    std::string folder;
    std::string fileName;
};

// Fetches a small set of files and calls one completion callback when all are on disk. Files
// already present are counted at once; each missing one gets a download job (a child of the
// queue), and all jobs run at the same time. Only successes are counted, so a queue with a
// failed download never calls back. A file counts, present or downloaded, only when it is not
// empty, is a picture when named like one (PictureCheck) and is no HTML page unless named like
// one (DownloadCheck, which the job applies before the file takes its name); one that fails is
// removed and fetched again. Engine thread only; the caller keeps the queue by attaching it to a
// node, and when that node goes first no report reaches the queue.
class UrlDownManager : public engine::Node {
public:
    // An empty queue, autoreleased.
    static UrlDownManager* create();

    // Records the item under `url` (replacing an earlier one); counts it as finished when
    // `folder` + `fileName` is a usable file, otherwise (removing a file that is not) adds a
    // job for it.
    void addDownItem(std::string url, std::string folder, std::string fileName);
    // Replaces the completion callback (may be empty).
    void addCallBackFunc(std::function<void()> callback);
    // Starts every job, or calls back at once when every item is already finished.
    void down();
    // Where the queue's jobs wait for a download worker (DataManager::setPriority): higher
    // first. Applies to jobs added later and moves those still waiting.
    void setPriority(int priority);
    int getPriority() const { return _priority; }
    // One job succeeded.
    void downCallBack();

    size_t getItemCount() const { return _items.size(); }
    const std::vector<DataManager*>& getJobs() const { return _jobs; }
    int getFinishedCount() const { return _finished; }

private:
    UrlDownManager() = default;
    void callBackIfDone();
    // A job's success: counted when the file it wrote is usable, else that file is removed.
    void onJobDone(const std::string& path);

    std::function<void()> _callback;
    std::map<std::string, UrlDownManagerUrl> _items;
    // Children of the queue, in the order of creation.
    std::vector<DataManager*> _jobs;
    int _finished = 0;
    int _priority = 0;
};
