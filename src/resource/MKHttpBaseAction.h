#pragma once

#include <functional>
#include <string>
#include <vector>

#include "src/common/IDSSingleton.h"

namespace engine {
class Node;
}

// Fetches the base action packages: asks the API server for their list, compares it with the
// list saved after the previous run ("database/BaseActionData.json" under the writable path),
// downloads every new or changed package into "AnimatonData/exportjson/" and saves the new
// list. Each package that arrives notifies 1, each failure 0. Engine thread only.
class MKHttpBaseAction : public IDSSingleton<MKHttpBaseAction> {
public:
    // Requests the list; its answer goes to checkJsonData with a new host node for the jobs.
    void HttpForBaseAction();
    // Validates the answer, downloads what is new or changed, saves the answer.
    void checkJsonData(std::string json, engine::Node* host);
    // Starts the download job of one package; `host` (may be null) keeps the job while it runs.
    void downLoadRes(std::string url, engine::Node* host);
    // Stores the list compactly in the saved-list file, replacing it in one step.
    void saveJsonData(std::string json);
    // The same request, whose answer downloads every listed package without comparing.
    void HttpForNoResource();
    void downLoadResFromUrl(std::string json, engine::Node* host);

    // The notification of each result (1 a package arrived, 0 a failure). Empty by default;
    // start-up connects it to the host's callback helper.
    void setNotifier(std::function<void(int)> notifier);

    // The list request's URL, built from the settings.
    std::string requestUrl() const;
    static std::string savedListPath();
    static std::string packageFolder();
    // The host node of the latest request; null before the first. Kept for the process.
    engine::Node* getHostNode() const { return _hosts.empty() ? nullptr : _hosts.back(); }

private:
    void notify(int result);
    engine::Node* newHost();
    // After a failed download: forgets the package's digest in the saved list, so that the
    // next request fetches it again even when the list's own digest is unchanged.
    void forgetFailedPackage(const std::string& url);

    std::function<void(int)> _notifier;
    // Every host node made, retained until the process ends so earlier jobs keep running.
    std::vector<engine::Node*> _hosts;
    // Keeps the jobs of downloads started without a host, so that they still report.
    engine::Node* _ownHost = nullptr;
};
