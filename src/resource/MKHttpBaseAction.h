#pragma once

#include <rapidjson/document.h>

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/JsonReader.h"
#include "engine/base/RefPtr.h"
#include "src/common/IDSSingleton.h"

namespace engine {
class Node;
}

// Fetches the base action packages: asks the API server for their list, compares it with the
// list saved after the previous run ("database/BaseActionData.json" under the writable path),
// downloads every new or changed package into "AnimatonData/exportjson/" and saves the new
// list. Each package that arrives notifies 1, each failure 0. Engine thread only.
//
// The saved list is the bootstrap's memory between runs, so it only ever claims what is on disk:
// a package gets its "md5" in the saved list once it has been downloaded and unpacked whole, and
// the list's "basicactionMd5" is saved only once every package of it has. The list is replaced
// in one step after each package, so a process killed at any moment leaves a list that the next
// start completes. A saved list that cannot be used is logged and treated as absent.
class MKHttpBaseAction : public IDSSingleton<MKHttpBaseAction> {
public:
    MKHttpBaseAction();
    // Releases the host nodes still held, with the jobs on them.
    ~MKHttpBaseAction();

    // One element of a list's "data" that is an object. A member of the wrong type, and a "bacid"
    // that is not an integer of int's range, count as absent.
    struct Package {
        size_t index = 0;  // in "data"
        std::optional<int> bacid;
        std::optional<std::string> md5;
        std::optional<std::string> reskey;
    };
    // A base action list (the answer or the saved copy) as read from its JSON text.
    struct List {
        enum class Shape { NotObject, NoData, DataNotArray, Usable };
        rapidjson::Document document;  // the whole text, for writing it out again
        Shape shape = Shape::NotObject;
        std::optional<std::string> digest;  // "basicactionMd5"
        std::vector<Package> packages;
        // Elements whose "bacid" was a number out of range (logged once per list).
        size_t refusedIds = 0;
    };

    // Parses `text` through the guarded reader (size cap `maxBytes`, nesting limit) into `list`;
    // on a parse error `list` is left empty (NotObject) and the error says why. Pure: touches no
    // file, no setting and no log.
    static engine::JsonReader::Error parseList(const std::string& text, List& list, size_t maxBytes);

    // Requests the list; its answer goes to checkJsonData with a new host node for the jobs. A
    // failed request notifies 0.
    void HttpForBaseAction();
    // Validates the answer, downloads what is new or changed, and what the saved list has as
    // current but whose folder is missing or empty on disk, and saves the answer.
    void checkJsonData(std::string json, engine::Node* host);
    // Starts the download job of one package; `host` (may be null) keeps the job while it runs.
    // A package whose archive is already being downloaded is not started twice.
    void downLoadRes(std::string url, engine::Node* host);
    // Stores the list compactly in the saved-list file, replacing it in one step. A text that
    // does not parse, or cannot be written out in full, notifies 0 and is not saved.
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
    // Whether the package at `reskey` is on disk: an archive "<name>.zip" unpacked into a folder
    // "<name>" of packageFolder() that holds something. True for other names (nothing stays).
    static bool isOnDisk(const std::string& reskey);
    // The host node of the latest request still held: each is kept while its request waits for
    // the answer and while downloads it started run, then released. Null when none is held.
    engine::Node* getHostNode() const { return _hosts.empty() ? nullptr : _hosts.back().node.get(); }

private:
    // A package of the accepted answer whose "md5" is withheld from the saved list until it is
    // whole on disk. Meanwhile the saved list gives it no "md5": its job may be overwriting the
    // previous version's files. A job that failed before unpacking anything gives the previous
    // "md5" back.
    struct Withheld {
        size_t index = 0;
        std::string url;
        std::string md5;  // the answer's; "" when it has none
        std::optional<std::string> previousMd5;
        bool previousIntact = false;
    };
    // A download job running for an archive file name.
    struct Running {
        std::string url;
        std::string md5;
        engine::Node* host = nullptr;  // not owned: the node the job hangs under
    };
    // A host node made for a request.
    struct Host {
        engine::RefPtr<engine::Node> node;
        bool awaitingAnswer = true;
    };

    using AnswerHandler = void (MKHttpBaseAction::*)(std::string json, engine::Node* host);

    void notify(int result);
    engine::Node* newHost();
    // Requests the list on a new host; its answer goes to `handle`, a failure notifies 0.
    void requestList(AnswerHandler handle);
    // The request of `host` has been answered (or failed): it is kept only while jobs run on it.
    void answered(engine::Node* host);
    bool hostsJobs(const engine::Node* host) const;
    void releaseIdleHosts();
    bool parseAnswer(const std::string& json, List& answer);
    bool readSavedList(List& saved);
    // Validates the answer and fetches every listed package; `saved` (may be null) gives the
    // digests a package keeps until its new version is whole.
    void fetchAll(const std::string& json, const List* saved, engine::Node* host);
    // Saves the answer with the packages of `fetch` (indices into its packages) withheld and
    // starts their downloads; false (notified 0, nothing saved or started) when the answer
    // cannot be written out in full.
    bool accept(List answer, const List* saved, const std::vector<size_t>& fetch, engine::Node* host);
    // The saved-list text of the accepted answer in its current state; nullopt when it cannot be
    // written out in full.
    std::optional<std::string> renderAccepted() const;
    void writeAccepted();
    void startPackage(const std::string& url, const std::string& md5, engine::Node* host);
    // `error` is the job's error code; ignored when it succeeded.
    void packageEnded(const std::string& fileName, const Running& job, bool succeeded, int error);

    std::function<void(int)> _notifier;
    // The host nodes of requests, oldest first, held until their answer has come and their
    // jobs have ended, so earlier jobs keep running.
    std::vector<Host> _hosts;
    // Keeps the jobs of downloads started without a host, so that they still report; held while
    // such a job runs.
    engine::RefPtr<engine::Node> _ownHost;
    // The latest accepted answer, unchanged, and its packages not yet whole on disk.
    rapidjson::Document _accepted;
    bool _hasAccepted = false;
    std::vector<Withheld> _withheld;
    // By archive file name: one job per archive at a time.
    std::map<std::string, Running> _running;
};
