#pragma once

#include <mutex>
#include <string>
#include <vector>

// One injected fault for the requests whose path starts with `prefix` (and whose query holds
// `query`, when it is not empty).
struct DevFault {
    std::string prefix;
    std::string query;           // a text the request's query must contain; "" for any query
    int status = 0;              // answer this HTTP status with a short body instead
    int delayMs = 0;             // wait before answering
    int stallMs = 0;             // send half the body, then nothing for this long, then close
    bool truncate = false;       // announce the whole length, send half, close
    bool corrupt = false;        // change bytes of the body, keeping its length
    int slowBytesPerSecond = 0;  // send the body at this rate
    bool wrongMd5 = false;       // listings give a wrong digest for files under the prefix
    bool replaceBody = false;    // answer 200 with `body` (may be empty) instead of the reply
    std::string body;
    int times = -1;        // how many requests it applies to; -1 every one
    unsigned long id = 0;  // given by the table, for releasing what the fault holds

    bool affectsRequests() const {
        return status || delayMs || stallMs || truncate || corrupt || slowBytesPerSecond || replaceBody;
    }
};

// The fault table, keyed by prefix and query (setting a pair again replaces it). Thread-safe.
class DevFaults {
public:
    void set(const DevFault& fault);
    void clear();
    // Takes the fault of `prefix` and `query` off the table; answers its id, 0 when none.
    unsigned long remove(const std::string& prefix, const std::string& query);
    // The fault that acts on a request for `path` with the query text `query` (what follows
    // "?"): the one with the longest matching prefix, one with a query before one without;
    // counting one use.
    bool take(const std::string& path, const std::string& query, DevFault& out);
    // Whether listings must misreport the digest of the file at this path.
    bool wrongMd5(const std::string& path);

private:
    std::mutex _mutex;
    std::vector<DevFault> _faults;
    unsigned long _lastId = 0;
};
