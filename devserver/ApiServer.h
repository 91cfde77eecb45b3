#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "devserver/DevFaults.h"
#include "devserver/DevStore.h"
#include "devserver/format/DevContent.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

// The reference API server and download server on 127.0.0.1. API replies are JSON in the
// module's MKBase64 text form; refusals are plain JSON {"code": <negative>, "msg": <percent-encoded>}
// so the module's transport logs their message. State lives in <state folder>/devserver.db.
class ApiServer {
public:
    struct Options {
        std::string contentFolder;
        std::string stateFolder;
        int port = 0;          // 0: any free port
        bool control = false;  // serve "/__control/..." (faults, request record, reset) for tests
    };

    explicit ApiServer(Options options);
    ~ApiServer();
    ApiServer(const ApiServer&) = delete;
    ApiServer& operator=(const ApiServer&) = delete;

    // Loads the content, opens (and first time seeds) the state, binds. False with `error`.
    bool init(std::string& error);
    int port() const { return _port; }
    // Serves until stop().
    void run();
    // Thread-safe; ends run() and every wait of an injected fault.
    void stop();

    // What a handler answers before faults are applied.
    struct Reply {
        int status = 200;
        std::string body;
        std::string type = "text/plain";
    };

private:
    void dispatch(const httplib::Request& req, httplib::Response& res);
    Reply route(const httplib::Request& req, const DevContent& content);
    void deliver(Reply reply, const DevFault& fault, httplib::Response& res);
    void record(const httplib::Request& req);
    void control(const httplib::Request& req, httplib::Response& res);
    bool reload(std::string& error);
    std::shared_ptr<const DevContent> content();
    // Sleeps up to `ms`, less when the server stops; false when it stopped.
    bool waitFor(int ms);

    // Handlers of the catalogue; `account` is the checked caller.
    Reply typeList(const httplib::Request& req, const DevContent& c);
    Reply dressList(const httplib::Request& req, const DevContent& c);
    Reply showInfo(const httplib::Request& req, const DevContent& c);
    Reply userShows(const httplib::Request& req, const DevContent& c);
    Reply userInfo(const httplib::Request& req, const DevContent& c);
    Reply buyShow(const httplib::Request& req, const DevContent& c, const DevUser& account);
    Reply saveShow(const httplib::Request& req, const DevContent& c, const DevUser& account);
    Reply smallImage(const httplib::Request& req, const DevContent& c);
    Reply addSmallImage(const httplib::Request& req, const DevContent& c, const DevUser& account);
    Reply baseActions(const DevContent& c);
    Reply commFile(const httplib::Request& req, const DevContent& c);
    Reply thumbnailFile(const httplib::Request& req);
    std::string userShowsJson(int uid);
    std::string md5For(const std::string& resPath, const std::string& md5);

    Options _options;
    int _port = 0;
    std::unique_ptr<httplib::Server> _http;
    DevStore _store;
    DevFaults _faults;

    std::mutex _contentMutex;
    std::shared_ptr<const DevContent> _content;

    std::mutex _recordMutex;
    std::vector<std::string> _records;  // one JSON object per request

    std::mutex _stopMutex;
    std::condition_variable _stopCv;
    bool _stopping = false;
};
