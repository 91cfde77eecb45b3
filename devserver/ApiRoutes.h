#pragma once

#include <string>

#include "devserver/DevFaults.h"
#include "devserver/DevStore.h"
#include "devserver/format/DevContent.h"

namespace httplib {
struct Request;
}  // namespace httplib

// What a route answers before the server applies faults.
struct ApiReply {
    int status = 200;
    std::string body;
    std::string type = "text/plain";
};

// The routes of the reference server: the catalogue and account API (replies in the module's
// MKBase64 text form; refusals {"code": <negative>, "msg": <percent-encoded>}, plain JSON except
// those of a purchase or save, which come encoded like the route's other replies), the
// download folders, and the control interface for tests ("/__control/..."). Runs on the
// server's pool: the store, fault table and server it uses are thread-safe, and outlive it.
class ApiRoutes {
public:
    // What the control interface changes in the server beyond its store and fault table.
    class Server {
    public:
        virtual ~Server() = default;
        // The request record: a JSON array of one object per request, oldest first.
        virtual std::string requestsJson() = 0;
        virtual void clearRequests() = 0;
        // Reads the content folder again and seeds the state from it; false with `error`.
        virtual bool reloadAndSeed(std::string& error) = 0;
        // Ends every fault delay now running (held replies go out).
        virtual void releaseHeld() = 0;
        // Ends the delays now running that the fault numbered `id` holds.
        virtual void releaseFault(unsigned long id) = 0;
    };

    ApiRoutes(DevStore& store, DevFaults& faults, Server& server) : _store(store), _faults(faults), _server(server) {}

    // The reply to any path but the control interface's; unknown paths answer 404.
    ApiReply route(const httplib::Request& req, const DevContent& content);

    // Whether `path` belongs to the control interface, which the server offers only when asked
    // to (its requests are neither recorded nor faulted).
    static bool isControl(const std::string& path);
    // The reply of a control path, any method: "ok" or what it reads; an unknown control
    // answers 404, a fault without a prefix starting with "/" 400, the release of a fault that
    // is not set 404.
    ApiReply control(const httplib::Request& req);

    // The integer query parameter `name`; false when it is missing or not a 32-bit integer.
    static bool intParam(const httplib::Request& req, const char* name, int& out);

private:
    // One path: an API path with its method and handler (`account` is the checked caller), or
    // a control path with its own.
    using Handler = ApiReply (ApiRoutes::*)(const httplib::Request& req, const DevContent& c, const DevUser& account);
    using ControlHandler = ApiReply (ApiRoutes::*)(const httplib::Request& req);
    struct Route {
        const char* path;
        const char* method;  // null: any (control paths)
        Handler handler;
        ControlHandler control;
    };
    static const Route* findRoute(const std::string& path);
    ApiReply api(const Route& route, const httplib::Request& req, const DevContent& c);

    ApiReply typeList(const httplib::Request& req, const DevContent& c, const DevUser& account);
    ApiReply dressList(const httplib::Request& req, const DevContent& c, const DevUser& account);
    ApiReply showInfo(const httplib::Request& req, const DevContent& c, const DevUser& account);
    ApiReply userShows(const httplib::Request& req, const DevContent& c, const DevUser& account);
    ApiReply userInfo(const httplib::Request& req, const DevContent& c, const DevUser& account);
    ApiReply buyShow(const httplib::Request& req, const DevContent& c, const DevUser& account);
    ApiReply saveShow(const httplib::Request& req, const DevContent& c, const DevUser& account);
    ApiReply smallImage(const httplib::Request& req, const DevContent& c, const DevUser& account);
    ApiReply addSmallImage(const httplib::Request& req, const DevContent& c, const DevUser& account);
    ApiReply baseActions(const httplib::Request& req, const DevContent& c, const DevUser& account);

    // The control interface.
    ApiReply setFault(const httplib::Request& req);
    ApiReply clearFaults(const httplib::Request& req);
    // Takes the fault of "prefix" and "query" off and lets go of the replies it holds.
    ApiReply releaseFault(const httplib::Request& req);
    ApiReply requests(const httplib::Request& req);
    ApiReply clearRequests(const httplib::Request& req);
    ApiReply reset(const httplib::Request& req);

    // The download folders.
    ApiReply commFile(const httplib::Request& req, const DevContent& c);
    ApiReply thumbnailFile(const httplib::Request& req);

    std::string userShowsJson(int uid);
    std::string md5For(const std::string& resPath, const std::string& md5);

    DevStore& _store;
    DevFaults& _faults;
    Server& _server;
};
