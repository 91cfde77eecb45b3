#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "devserver/ApiRoutes.h"
#include "devserver/DevFaults.h"
#include "devserver/DevStore.h"
#include "devserver/format/DevContent.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

// The reference API server and download server on 127.0.0.1: the transport, the injected
// faults and the request record; what each path answers, the control interface's included, is
// ApiRoutes'.
// Refusals of the common query are plain JSON so the module's transport logs their message;
// a refused purchase or save comes in the reply codec. State lives in <state folder>/devserver.db.
class ApiServer : private ApiRoutes::Server {
public:
    struct Options {
        std::string contentFolder;
        std::string stateFolder;
        int port = 0;          // 0: any free port
        bool control = false;  // serve "/__control/..." (faults, request record, reset) for tests
    };

    explicit ApiServer(Options options);
    ~ApiServer() override;
    ApiServer(const ApiServer&) = delete;
    ApiServer& operator=(const ApiServer&) = delete;

    // Loads the content, opens (and first time seeds) the state, binds. False with `error`.
    bool init(std::string& error);
    int port() const { return _port; }
    // Serves until stop().
    void run();
    // Thread-safe; ends run() and every wait of an injected fault.
    void stop();

private:
    void dispatch(const httplib::Request& req, httplib::Response& res);
    void deliver(ApiReply reply, const DevFault& fault, httplib::Response& res);
    void record(const httplib::Request& req);
    bool reload(std::string& error);
    // ApiRoutes::Server, for the control interface.
    std::string requestsJson() override;
    void clearRequests() override;
    bool reloadAndSeed(std::string& error) override;
    std::shared_ptr<const DevContent> content();
    // Sleeps up to `ms`, less when the server stops; false when it stopped.
    bool waitFor(int ms);
    // A fault's delay: `ms`, cut short when the faults have been cleared since releasesSoFar()
    // answered `releases` (held replies are released) or the fault `id` was released. False
    // when the server is stopping.
    bool waitForRelease(int ms, unsigned long releases, unsigned long id);
    unsigned long releasesSoFar();
    // Ends every delay now running.
    void releaseHeld() override;
    void releaseFault(unsigned long id) override;

    Options _options;
    int _port = 0;
    std::unique_ptr<httplib::Server> _http;
    DevStore _store;
    DevFaults _faults;
    ApiRoutes _routes{_store, _faults, *this};

    std::mutex _contentMutex;
    std::shared_ptr<const DevContent> _content;

    std::mutex _recordMutex;
    std::vector<std::string> _records;  // one JSON object per request

    std::mutex _stopMutex;
    std::condition_variable _stopCv;
    bool _stopping = false;
    // Counts the clearings of the faults (under _stopMutex): a delay that sees it change ends.
    unsigned long _releases = 0;
    // Faults released one by one (under _stopMutex); ids are never given twice.
    std::set<unsigned long> _releasedFaults;
};
