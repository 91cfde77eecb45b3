#include "devserver/ApiServer.h"

#include <httplib.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>

#include "devserver/DevText.h"
#include "src/net/MD5.h"

namespace {

using Writer = devtext::JsonWriter;
using devtext::key;
using devtext::text;

// 16 * 2^20 = 16,777,216 bytes.
constexpr size_t kMaxUpload = 16u << 20;

}  // namespace

ApiServer::ApiServer(Options options) : _options(std::move(options)), _http(new httplib::Server) {}

// stop() does not wait for run() to return, so a thread that is inside run() has to be finished
// before the object is destroyed.
ApiServer::~ApiServer() { stop(); }

// The content is loaded first because seeding reads it. On false, `error` says which step failed
// and the server must not be run.
bool ApiServer::init(std::string& error) {
    if (!reload(error)) return false;
    // The result is ignored because the folder usually exists already; if it could not be made,
    // opening the database reports it. Only the last folder of the path is created.
    mkdir(_options.stateFolder.c_str(), 0777);
    std::string state = _options.stateFolder;
    if (!state.empty() && state.back() != '/') state.push_back('/');
    if (!_store.open(state + "devserver.db", error)) return false;
    // Seeds only an unseeded store, so wallets and purchases survive a restart.
    if (!_store.isSeeded() && !_store.seed(*content())) {
        error = "cannot seed " + state + "devserver.db";
        return false;
    }

    // A delayed, stalled or slowed reply holds its worker for the whole wait, so the pool has to
    // be larger than the number of such replies expected at once. The library deletes the pool.
    _http->new_task_queue = [] { return new httplib::ThreadPool(32); };
    _http->set_payload_max_length(kMaxUpload);
    _http->set_read_timeout(10, 0);
    _http->set_write_timeout(10, 0);
    // A reply goes out as headers, then body: without this the body of a small reply waits for
    // the client's delayed acknowledgement (about 40 ms on loopback) before it is sent.
    _http->set_tcp_nodelay(true);
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { dispatch(req, res); };
    _http->Get(".*", handler);
    _http->Post(".*", handler);

    // The library listens with a backlog of 5: when a client starts dozens of downloads at
    // once the kernel drops the surplus connections and each retries a second later. The
    // socket is kept here so that its backlog can be raised once it listens.
    int listening = -1;
    // The callback captures a local variable by reference, so it must be replaced before init()
    // returns, as is done after the bind.
    _http->set_socket_options([&listening](int sock) {
        httplib::default_socket_options(sock);
        listening = sock;
    });
    if (_options.port == 0) {
        _port = _http->bind_to_any_port("127.0.0.1");
    } else {
        // Brings both ways of binding to one convention: a positive port is success, anything else
        // is failure.
        _port = _http->bind_to_port("127.0.0.1", _options.port) ? _options.port : -1;
    }
    _http->set_socket_options(httplib::default_socket_options);
    if (_port <= 0) {
        error = "cannot bind 127.0.0.1:" + std::to_string(_options.port);
        return false;
    }
    // A second listen() on a listening socket just updates its backlog.
    if (listening >= 0) ::listen(listening, SOMAXCONN);
    return true;
}

void ApiServer::run() { _http->listen_after_bind(); }

void ApiServer::stop() {
    {
        // The flag is set under the mutex so that a waiter cannot test it, miss the notification
        // and then sleep its full time. It is not set back, so later waits end at once.
        std::lock_guard<std::mutex> lock(_stopMutex);
        _stopping = true;
    }
    _stopCv.notify_all();
    if (_http) _http->stop();
}

// wait_for returns the predicate's value, true when stopping, hence the negation. The predicate
// also absorbs spurious wakeups.
bool ApiServer::waitFor(int ms) {
    std::unique_lock<std::mutex> lock(_stopMutex);
    return !_stopCv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return _stopping; });
}

unsigned long ApiServer::releasesSoFar() {
    std::lock_guard<std::mutex> lock(_stopMutex);
    return _releases;
}

bool ApiServer::waitForRelease(int ms, unsigned long releases, unsigned long id) {
    std::unique_lock<std::mutex> lock(_stopMutex);
    _stopCv.wait_for(lock, std::chrono::milliseconds(ms),
                     [&] { return _stopping || _releases != releases || _releasedFaults.count(id) > 0; });
    return !_stopping;
}

void ApiServer::releaseFault(unsigned long id) {
    {
        std::lock_guard<std::mutex> lock(_stopMutex);
        _releasedFaults.insert(id);
    }
    _stopCv.notify_all();
}

void ApiServer::releaseHeld() {
    {
        std::lock_guard<std::mutex> lock(_stopMutex);
        ++_releases;
    }
    _stopCv.notify_all();
}

// Loads into a new object outside the lock; a failed load leaves the current content in place.
// Requests under way keep the old content alive through their own shared_ptr.
bool ApiServer::reload(std::string& error) {
    auto fresh = std::make_shared<DevContent>();
    if (!DevContent::load(_options.contentFolder, *fresh, error)) return false;
    std::lock_guard<std::mutex> lock(_contentMutex);
    _content = fresh;
    return true;
}

std::shared_ptr<const DevContent> ApiServer::content() {
    std::lock_guard<std::mutex> lock(_contentMutex);
    return _content;
}

void ApiServer::dispatch(const httplib::Request& req, httplib::Response& res) {
    if (_options.control && ApiRoutes::isControl(req.path)) {
        const ApiReply reply = _routes.control(req);
        res.status = reply.status;
        res.set_content(reply.body, reply.type.c_str());
        return;
    }
    record(req);
    // Counted before the fault is taken: a clearing that comes after the take releases it.
    const unsigned long releases = releasesSoFar();
    DevFault fault;
    const size_t mark = req.target.find('?');
    const std::string query = mark == std::string::npos ? std::string() : req.target.substr(mark + 1);
    bool faulted = _faults.take(req.path, query, fault);
    if (faulted && fault.delayMs > 0 && !waitForRelease(fault.delayMs, releases, fault.id)) return;
    if (faulted && fault.status) {
        res.status = fault.status;
        res.set_content("injected fault", "text/plain");
        return;
    }
    std::shared_ptr<const DevContent> c = content();
    ApiReply reply = _routes.route(req, *c);
    if (faulted && fault.replaceBody) {
        reply.status = 200;
        reply.body = fault.body;
        reply.type = "text/plain";
    }
    if (faulted) {
        deliver(std::move(reply), fault, res);
    } else {
        res.status = reply.status;
        res.set_content(reply.body, reply.type.c_str());
    }
}

void ApiServer::deliver(ApiReply reply, const DevFault& fault, httplib::Response& res) {
    res.status = reply.status;
    if (fault.corrupt && !reply.body.empty()) {
        // Same length, different bytes: digests and archives no longer check out.
        size_t from = reply.body.size() / 3;
        // A 90-byte body has bytes 30 to 45 changed; a 2-byte body has both. XOR with a nonzero
        // value alters every byte it meets.
        size_t count = std::min<size_t>(16, reply.body.size() - from);
        for (size_t i = from; i < from + count; ++i) reply.body[i] = static_cast<char>(reply.body[i] ^ 0x5a);
    }
    if (!fault.truncate && !fault.stallMs && !fault.slowBytesPerSecond) {
        res.set_content(reply.body, reply.type.c_str());
        return;
    }
    // The provider runs after this function has returned, so it shares ownership of the body and
    // holds its own copy of the fault.
    auto body = std::make_shared<std::string>(std::move(reply.body));
    const size_t half = body->size() / 2;
    res.set_content_provider(body->size(), reply.type.c_str(),
                             [this, body, half, fault](size_t offset, size_t length, httplib::DataSink& sink) {
                                 if (fault.truncate || fault.stallMs) {
                                     // Of 100 announced bytes, 50 are sent; the next call arrives
                                     // with offset 50, waits if a stall is set, and gives up.
                                     // Truncation and stalling win over a slow rate.
                                     if (offset < half) return sink.write(body->data() + offset, half - offset);
                                     if (fault.stallMs) waitFor(fault.stallMs);
                                     return false;  // closes the connection short of the announced length
                                 }
                                 // One piece per tenth of a second: 1000 bytes per second gives
                                 // pieces of 100. A rate below 10 would round down to 0 and make
                                 // no progress, so at least one byte is sent.
                                 size_t chunk = std::max<size_t>(1, static_cast<size_t>(fault.slowBytesPerSecond) / 10);
                                 size_t n = std::min(chunk, length);
                                 if (!sink.write(body->data() + offset, n)) return false;
                                 // The last piece skips the pause; a server stop during a pause
                                 // aborts the transfer.
                                 return offset + n >= body->size() || waitFor(100);
                             });
}

// Keeps the size and digest of uploaded files, not their bytes. The JSON is built before the lock
// is taken, so hashing does not hold up other requests.
void ApiServer::record(const httplib::Request& req) {
    rapidjson::StringBuffer sb;
    Writer w(sb);
    w.StartObject();
    text(w, "method", req.method);
    text(w, "target", req.target);
    text(w, "path", req.path);
    key(w, "bodySize");
    w.Uint64(req.body.size());
    key(w, "files");
    w.StartArray();
    for (const auto& entry : req.files) {
        w.StartObject();
        text(w, "name", entry.second.name);
        text(w, "filename", entry.second.filename);
        text(w, "contentType", entry.second.content_type);
        key(w, "size");
        w.Uint64(entry.second.content.size());
        text(w, "md5", MD5(entry.second.content).toString());
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    std::lock_guard<std::mutex> lock(_recordMutex);
    _records.push_back(sb.GetString());
}

std::string ApiServer::requestsJson() {
    std::lock_guard<std::mutex> lock(_recordMutex);
    std::string out = "[";
    for (size_t i = 0; i < _records.size(); ++i) out += (i ? "," : "") + _records[i];
    return out + "]";
}

void ApiServer::clearRequests() {
    std::lock_guard<std::mutex> lock(_recordMutex);
    _records.clear();
}

bool ApiServer::reloadAndSeed(std::string& error) {
    if (!reload(error)) return false;
    if (_store.seed(*content())) return true;
    error = "cannot seed";
    return false;
}
