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
// those of a purchase or save, which come encoded like the route's other replies) and
// the download folders. Runs on the server's pool: the store and fault table it uses are
// thread-safe, and they outlive it.
class ApiRoutes {
public:
    ApiRoutes(DevStore& store, DevFaults& faults) : _store(store), _faults(faults) {}

    // The reply to any path but the control interface's; unknown paths answer 404.
    ApiReply route(const httplib::Request& req, const DevContent& content);

    // The integer query parameter `name`; false when it is missing or not a 32-bit integer.
    static bool intParam(const httplib::Request& req, const char* name, int& out);

private:
    // One API path: its method and handler; `account` is the checked caller.
    using Handler = ApiReply (ApiRoutes::*)(const httplib::Request& req, const DevContent& c, const DevUser& account);
    struct Route {
        const char* path;
        const char* method;
        Handler handler;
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

    // The download folders.
    ApiReply commFile(const httplib::Request& req, const DevContent& c);
    ApiReply thumbnailFile(const httplib::Request& req);

    std::string userShowsJson(int uid);
    std::string md5For(const std::string& resPath, const std::string& md5);

    DevStore& _store;
    DevFaults& _faults;
};
