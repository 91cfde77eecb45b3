#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "devserver/format/DevContent.h"

namespace testsupport {

// The account of the standard content fixture (the module's default own user).
struct DevAccount {
    int uid;
    const char* openid;    // 28 letters/digits
    const char* cert;      // 44 letters/digits
    const char* driverid;  // upper-case UUID text
};
extern const DevAccount kDevAccount;

// A fault for every request whose path starts with `prefix` (see the devserver's fault table).
struct DevServerFault {
    std::string prefix;
    std::string query;           // only requests whose query contains this ("" for any)
    int status = 0;              // answer this HTTP status
    int delayMs = 0;             // wait before answering
    int stallMs = 0;             // send half the body, go silent this long, close
    bool truncate = false;       // send half the announced body, close
    bool corrupt = false;        // change bytes, keep the length
    int slowBytesPerSecond = 0;  // trickle the body
    bool wrongMd5 = false;       // listings misreport the digest of files under the prefix
    bool replaceBody = false;    // answer 200 with `body` (may be empty) instead
    std::string body;
    int times = -1;  // -1: every request; else that many

    // The usual faults on one prefix, for `times` requests (-1: every one).
    static DevServerFault withStatus(std::string prefix, int code, int times = -1);
    static DevServerFault delayed(std::string prefix, int ms, int times = -1);
    static DevServerFault stalled(std::string prefix, int ms, int times = -1);
    // Answers 200 with `body` instead of the reply.
    static DevServerFault replaced(std::string prefix, std::string body, int times = -1);
    // Holds the replies until the faults are cleared (DevServer::clearFaults releases them); a
    // minute at most.
    static DevServerFault held(std::string prefix, int times = -1);
    // Holds the replies to requests under `prefix` whose query contains `query` until that
    // fault alone is released (DevServer::releaseFault) or the faults are cleared.
    static DevServerFault heldWhere(std::string prefix, std::string query, int times = -1);
};

// One request as the server received it.
struct DevServerRequest {
    struct File {
        std::string name, filename, contentType, md5;
        size_t size = 0;
    };
    std::string method;
    std::string target;  // the raw request target: path and query as sent
    std::string path;
    size_t bodySize = 0;
    std::vector<File> files;  // multipart parts
};

// Builds a content folder in the devserver's format: catalogue.json, users.json,
// baseactions.json and comm/<files>.
class DevContentFixture {
public:
    // The reader's own records. add() gives a type of `findex` 0 its `fid`; an empty `md5` lets
    // the server digest comm/<resUrl> (or comm/<reskey>); empty `openid` and `cert` make a user
    // without an account.
    using Type = DevType;
    using Dress = DevDress;
    using Show = DevShowSeed;
    using User = DevUser;
    using BaseAction = DevBaseAction;

    // `folder` ends in "/".
    explicit DevContentFixture(std::string folder);

    // Types 1..10, a few dresses of types 1, 3, 5, 9 (a package) and 10, the account user
    // kDevAccount (girl; gold 100, diamond 20.5, lollipop 3; wears dress 101) and user 42
    // (boy, no account), two base actions; their zip-named files hold small fixed bytes.
    // Every member a reply carries has a value of its own (dress 502 is on sale with a badge).
    static DevContentFixture standard(const std::string& folder);

    DevContentFixture& add(const Type& t);
    DevContentFixture& add(const Dress& d);
    DevContentFixture& add(const User& u);
    DevContentFixture& add(const BaseAction& a);
    // The account user kDevAccount with nothing else of its own (no wallet, shows or dresses).
    DevContentFixture& addDevAccount();
    // Writes comm/<path> now (path starts with "/").
    DevContentFixture& addFile(const std::string& path, const std::string& bytes);
    // The base-action list's own digest; "" (the default) lets the server digest the list.
    DevContentFixture& setBasicactionMd5(const std::string& digest);
    // Writes the three JSON files (DevContentWriter); false when a file could not be written.
    bool write() const;

    const std::string& folder() const { return _folder; }
    std::vector<Dress>& dresses() { return _records.dresses; }
    std::vector<User>& users() { return _records.users; }

private:
    std::string _folder;
    DevContent _records;
};

// A real moreka-devserver process on a free loopback port, with its control interface on.
// Stops at destruction, and by itself should the test process end first.
class DevServer {
public:
    // Starts the server; waits (bounded) for its port. `stateFolder` "" uses <content>state/.
    explicit DevServer(const std::string& contentFolder, const std::string& stateFolder = "");
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    bool running() const { return _port > 0; }
    int port() const { return _port; }
    const std::string& baseUrl() const { return _baseUrl; }  // "http://127.0.0.1:<port>"
    const std::string& error() const { return _error; }      // why it did not start

    bool setFault(const DevServerFault& fault);
    // Clears every fault and releases the replies held or delayed by one.
    bool clearFaults();
    // Takes the fault of `prefix` and `query` off and lets go of the replies it holds; false
    // when no such fault is set.
    bool releaseFault(const std::string& prefix, const std::string& query = "");
    // Reloads the content folder, reseeds the state, clears faults and the request record.
    bool reset();
    std::vector<DevServerRequest> requests();
    bool clearRequests();

    // A plain GET on the server, outside the module's client; answers the status (0 on failure).
    int get(const std::string& target, std::string* body = nullptr) const;

    // $MOREKA_DEVSERVER, else the build's moreka-devserver.
    static std::string executable();

private:
    pid_t _pid = -1;
    int _stdinFd = -1;
    int _port = 0;
    std::string _baseUrl;
    std::string _error;
};

}  // namespace testsupport
