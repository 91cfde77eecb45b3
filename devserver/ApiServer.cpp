#include "devserver/ApiServer.h"

#include <httplib.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include "devserver/DevText.h"
#include "src/net/MD5.h"
#include "src/net/MKBase64.h"

namespace {

using Writer = devtext::JsonWriter;
using devtext::key;
using devtext::number;
using devtext::percentEncode;
using devtext::text;

// Refusal codes of the reply {"code", "msg"}.
constexpr int kBadQuery = -1;
constexpr int kNoThumbnail = -2;
constexpr int kBadParameter = -3;
constexpr int kUnknownUser = -4;
constexpr int kNotYours = -5;
constexpr int kWalletShort = -6;
constexpr int kUnknownDress = -7;

constexpr size_t kMaxUpload = 16u << 20;

bool parseInt(const std::string& s, int& out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno || *end || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

bool intParam(const httplib::Request& req, const char* name, int& out) {
    return req.has_param(name) && parseInt(req.get_param_value(name), out);
}

// "showStr": ids separated by "|"; missing or empty is the empty list.
bool idList(const httplib::Request& req, std::vector<int>& out) {
    out.clear();
    if (!req.has_param("showStr")) return true;
    std::string list = req.get_param_value("showStr");
    if (list.empty()) return true;
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, '|')) {
        int id = 0;
        if (!parseInt(item, id)) return false;
        out.push_back(id);
    }
    return true;
}

// The outfit a thumbnail shows: its dress ids, placeholders dropped, in ascending order.
std::string outfitKey(std::vector<int> ids) {
    ids.erase(std::remove_if(ids.begin(), ids.end(), [](int id) { return id <= 0; }), ids.end());
    std::sort(ids.begin(), ids.end());
    std::string key;
    for (size_t i = 0; i < ids.size(); ++i) key += (i ? "|" : "") + std::to_string(ids[i]);
    return key;
}

bool isUpperUuid(const std::string& s) {
    if (s.size() != 36) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        char c = s[i];
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

ApiServer::Reply encoded(const std::string& json) {
    ApiServer::Reply r;
    // A local codec: the module's singletons belong to its engine thread, and this runs on the
    // server's pool.
    MKBase64 codec;
    r.body = codec.encode(json);
    return r;
}

ApiServer::Reply refusal(int code, const std::string& message) {
    rapidjson::StringBuffer sb;
    Writer w(sb);
    w.StartObject();
    number(w, "code", code);
    text(w, "msg", percentEncode(message));
    w.EndObject();
    ApiServer::Reply r;
    r.body = sb.GetString();
    r.type = "application/json";
    return r;
}

ApiServer::Reply notFound() {
    ApiServer::Reply r;
    r.status = 404;
    r.body = "not found";
    return r;
}

// A server date in the shape the module reads (the fields of a calendar date, UTC).
void writeTime(Writer& w, long long ms) {
    std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    w.StartObject();
    number(w, "date", tm.tm_mday);
    number(w, "day", tm.tm_wday);
    number(w, "hours", tm.tm_hour);
    number(w, "minutes", tm.tm_min);
    number(w, "month", tm.tm_mon);
    number(w, "seconds", tm.tm_sec);
    key(w, "time");
    w.Double(static_cast<double>(ms));
    number(w, "timezoneOffset", 0);
    number(w, "year", tm.tm_year);
    w.EndObject();
}

long long nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string contentType(const std::string& path) {
    auto ends = [&](const char* ext) {
        std::string e(ext);
        return path.size() >= e.size() && path.compare(path.size() - e.size(), e.size(), e) == 0;
    };
    if (ends(".png")) return "image/png";
    if (ends(".jpg") || ends(".jpeg")) return "image/jpeg";
    if (ends(".zip")) return "application/zip";
    if (ends(".json")) return "application/json";
    if (ends(".xml") || ends(".plist")) return "text/xml";
    return "application/octet-stream";
}

}  // namespace

ApiServer::ApiServer(Options options) : _options(std::move(options)), _http(new httplib::Server) {}

ApiServer::~ApiServer() { stop(); }

bool ApiServer::init(std::string& error) {
    if (!reload(error)) return false;
    mkdir(_options.stateFolder.c_str(), 0777);
    std::string state = _options.stateFolder;
    if (!state.empty() && state.back() != '/') state.push_back('/');
    if (!_store.open(state + "devserver.db", error)) return false;
    if (!_store.isSeeded() && !_store.seed(*content())) {
        error = "cannot seed " + state + "devserver.db";
        return false;
    }

    _http->new_task_queue = [] { return new httplib::ThreadPool(32); };
    _http->set_payload_max_length(kMaxUpload);
    _http->set_read_timeout(10, 0);
    _http->set_write_timeout(10, 0);
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { dispatch(req, res); };
    _http->Get(".*", handler);
    _http->Post(".*", handler);

    // The library listens with a backlog of 5: when a client starts dozens of downloads at
    // once the kernel drops the surplus connections and each retries a second later. The
    // socket is kept here so that its backlog can be raised once it listens.
    int listening = -1;
    _http->set_socket_options([&listening](int sock) {
        httplib::default_socket_options(sock);
        listening = sock;
    });
    if (_options.port == 0) {
        _port = _http->bind_to_any_port("127.0.0.1");
    } else {
        _port = _http->bind_to_port("127.0.0.1", _options.port) ? _options.port : -1;
    }
    _http->set_socket_options(httplib::default_socket_options);
    if (_port <= 0) {
        error = "cannot bind 127.0.0.1:" + std::to_string(_options.port);
        return false;
    }
    if (listening >= 0) ::listen(listening, SOMAXCONN);
    return true;
}

void ApiServer::run() { _http->listen_after_bind(); }

void ApiServer::stop() {
    {
        std::lock_guard<std::mutex> lock(_stopMutex);
        _stopping = true;
    }
    _stopCv.notify_all();
    if (_http) _http->stop();
}

bool ApiServer::waitFor(int ms) {
    std::unique_lock<std::mutex> lock(_stopMutex);
    return !_stopCv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return _stopping; });
}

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
    if (_options.control && req.path.rfind("/__control/", 0) == 0) {
        control(req, res);
        return;
    }
    record(req);
    DevFault fault;
    bool faulted = _faults.take(req.path, fault);
    if (faulted && fault.delayMs > 0 && !waitFor(fault.delayMs)) return;
    if (faulted && fault.status) {
        res.status = fault.status;
        res.set_content("injected fault", "text/plain");
        return;
    }
    std::shared_ptr<const DevContent> c = content();
    Reply reply = route(req, *c);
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

ApiServer::Reply ApiServer::route(const httplib::Request& req, const DevContent& c) {
    const std::string& path = req.path;
    if (path.rfind("/comm/", 0) == 0) return req.method == "GET" ? commFile(req, c) : notFound();
    if (path.rfind("/thumbnails/", 0) == 0) return req.method == "GET" ? thumbnailFile(req) : notFound();

    static const char* const kApi[] = {
        "/mkShow/getTypelist.html",  "/mkShow/getlist.html",       "/mkShow/getShowInfo.html",
        "/mkShow/getUserShows.html", "/sync/userinfo.html",        "/mkShow/buyShow.html",
        "/mkShow/saveShow.html",     "/mkShow/getSmallImage.html", "/mkShow/addSmallImage.html",
        "/setting/basicaction.html",
    };
    if (std::find(std::begin(kApi), std::end(kApi), path) == std::end(kApi)) return notFound();
    bool upload = path == "/mkShow/addSmallImage.html";
    if (req.method != (upload ? "POST" : "GET")) return refusal(kBadQuery, "wrong method");

    // The common query every request carries, and a known account behind it.
    if (req.get_param_value("appversion") != "120" || req.get_param_value("os") != "ios" ||
        req.get_param_value("opentype") != "2" || req.get_param_value("cid") != "appstore" ||
        !isUpperUuid(req.get_param_value("driverid"))) {
        return refusal(kBadQuery, "bad common query");
    }
    const DevUser* account = c.account(req.get_param_value("openid"), req.get_param_value("cert"));
    if (!account) return refusal(kBadQuery, "unknown account");

    if (path == "/mkShow/getTypelist.html") return typeList(req, c);
    if (path == "/mkShow/getlist.html") return dressList(req, c);
    if (path == "/mkShow/getShowInfo.html") return showInfo(req, c);
    if (path == "/mkShow/getUserShows.html") return userShows(req, c);
    if (path == "/sync/userinfo.html") return userInfo(req, c);
    if (path == "/mkShow/buyShow.html") return buyShow(req, c, *account);
    if (path == "/mkShow/saveShow.html") return saveShow(req, c, *account);
    if (path == "/mkShow/getSmallImage.html") return smallImage(req, c);
    if (path == "/mkShow/addSmallImage.html") return addSmallImage(req, c, *account);
    return baseActions(c);
}

std::string ApiServer::md5For(const std::string& resPath, const std::string& md5) {
    // A digest that can never match, for tests of the module's digest check.
    return _faults.wrongMd5("/comm" + resPath) ? MD5("wrong:" + md5).toString() : md5;
}

ApiServer::Reply ApiServer::typeList(const httplib::Request& req, const DevContent& c) {
    int uid = 0;
    if (!intParam(req, "uid", uid)) return refusal(kBadParameter, "uid");
    rapidjson::StringBuffer sb;
    Writer w(sb);
    w.StartObject();
    number(w, "code", 0);
    key(w, "list");
    w.StartArray();
    for (const DevType& t : c.types) {
        w.StartObject();
        text(w, "fdesc", t.fdesc);
        number(w, "fid", t.fid);
        number(w, "findex", t.findex);
        text(w, "fname", t.fname);
        text(w, "icon", t.icon);
        text(w, "iconPath", t.iconPath);
        text(w, "lightIcon", t.lightIcon);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    return encoded(sb.GetString());
}

namespace {
// The start of a catalogue reply: success and the folders the module joins dress paths to.
void writeCatalogueHead(Writer& w, const DevContent& c) {
    w.StartObject();
    number(w, "code", 0);
    text(w, "iconPath", c.iconPath);
    text(w, "resPath", c.resPath);
}

void writeDress(Writer& w, const DevDress& d, const std::string& md5) {
    w.StartObject();
    number(w, "pid", d.pid);
    text(w, "pname", percentEncode(d.pname));
    number(w, "diamond", d.diamond);
    number(w, "coin", d.coin);
    number(w, "lolipop", d.lolipop);
    key(w, "discount");
    w.Double(d.discount);
    number(w, "charm", d.charm);
    number(w, "fid", d.fid);
    text(w, "iconUrl", d.iconUrl);
    text(w, "resUrl", d.resUrl);
    text(w, "md5", md5);
    text(w, "pdesc", d.pdesc);
    number(w, "forever", d.forever);
    text(w, "saleIcon", d.saleIcon);
    number(w, "saleType", d.saleType);
    number(w, "vtime", d.vtime);
    key(w, "packages");
    w.StartArray();
    for (int member : d.packages) {
        w.StartObject();
        number(w, "propid", member);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
}
}  // namespace

ApiServer::Reply ApiServer::dressList(const httplib::Request&, const DevContent& c) {
    rapidjson::StringBuffer sb;
    Writer w(sb);
    writeCatalogueHead(w, c);
    key(w, "result");
    w.StartArray();
    for (const DevDress& d : c.dresses) writeDress(w, d, md5For(d.resUrl, d.md5));
    w.EndArray();
    w.EndObject();
    return encoded(sb.GetString());
}

ApiServer::Reply ApiServer::showInfo(const httplib::Request& req, const DevContent& c) {
    int uid = 0, pid = 0;
    if (!intParam(req, "uid", uid) || !intParam(req, "pid", pid)) return refusal(kBadParameter, "uid or pid");
    const DevDress* d = c.dress(pid);
    if (!d) return refusal(kUnknownDress, "unknown dress " + std::to_string(pid));
    rapidjson::StringBuffer sb;
    Writer w(sb);
    writeCatalogueHead(w, c);
    key(w, "showInfo");
    writeDress(w, *d, md5For(d->resUrl, d->md5));
    w.EndObject();
    return encoded(sb.GetString());
}

std::string ApiServer::userShowsJson(int uid) {
    rapidjson::StringBuffer sb;
    Writer w(sb);
    w.StartObject();
    number(w, "code", 0);
    key(w, "userShows");
    w.StartArray();
    for (const DevStore::Show& s : _store.shows(uid)) {
        w.StartObject();
        number(w, "charm", s.charm);
        if (!s.isForever && s.etimeMs > 0) {
            key(w, "etime");
            writeTime(w, s.etimeMs);
        }
        number(w, "fid", s.fid);
        number(w, "isForever", s.isForever);
        number(w, "isShow", s.isShow);
        number(w, "pid", s.pid);
        number(w, "uid", s.uid);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    return sb.GetString();
}

ApiServer::Reply ApiServer::userShows(const httplib::Request& req, const DevContent&) {
    int uid = 0;
    DevStore::Wallet wallet;
    if (!intParam(req, "uid", uid)) return refusal(kBadParameter, "uid");
    if (!_store.wallet(uid, wallet)) return refusal(kUnknownUser, "unknown user " + std::to_string(uid));
    return encoded(userShowsJson(uid));
}

ApiServer::Reply ApiServer::userInfo(const httplib::Request& req, const DevContent&) {
    int userid = 0, uid = 0;
    if (!intParam(req, "userid", userid) || !intParam(req, "uid", uid)) return refusal(kBadParameter, "userid or uid");
    DevStore::Wallet wallet;
    if (!_store.wallet(userid, wallet)) return refusal(kUnknownUser, "unknown user " + std::to_string(userid));
    rapidjson::StringBuffer sb;
    Writer w(sb);
    w.StartObject();
    number(w, "code", 0);
    key(w, "user");
    w.StartObject();
    number(w, "uid", wallet.uid);
    number(w, "maxfatigue", wallet.maxfatigue);
    key(w, "diamond");
    w.Double(wallet.diamond);
    number(w, "gold", wallet.gold);
    number(w, "lollipop", wallet.lollipop);
    number(w, "sex", wallet.sex);
    number(w, "charm", wallet.charm);
    number(w, "showCharm", wallet.showCharm);
    w.EndObject();
    w.EndObject();
    return encoded(sb.GetString());
}

ApiServer::Reply ApiServer::buyShow(const httplib::Request& req, const DevContent& c, const DevUser& account) {
    int uid = 0;
    std::vector<int> ids;
    if (!intParam(req, "uid", uid) || !idList(req, ids)) return refusal(kBadParameter, "uid or showStr");
    if (uid != account.uid) return refusal(kNotYours, "an account buys for itself only");
    switch (_store.buy(uid, ids, c, nowMs())) {
        case DevStore::BuyResult::UnknownDress: return refusal(kUnknownDress, "unknown dress");
        case DevStore::BuyResult::WalletShort: return refusal(kWalletShort, "not enough in the wallet");
        case DevStore::BuyResult::Failed: return refusal(kUnknownUser, "cannot buy");
        case DevStore::BuyResult::Bought: break;
    }
    return encoded(userShowsJson(uid));
}

ApiServer::Reply ApiServer::saveShow(const httplib::Request& req, const DevContent&, const DevUser& account) {
    int uid = 0;
    std::vector<int> ids;
    if (!intParam(req, "uid", uid) || !idList(req, ids)) return refusal(kBadParameter, "uid or showStr");
    if (uid != account.uid) return refusal(kNotYours, "an account saves its own outfit only");
    if (!_store.save(uid, ids)) return refusal(kUnknownUser, "cannot save");
    return encoded(userShowsJson(uid));
}

ApiServer::Reply ApiServer::smallImage(const httplib::Request& req, const DevContent&) {
    int uid = 0, sex = 0;
    std::vector<int> ids;
    if (!intParam(req, "uid", uid) || !intParam(req, "sex", sex) || !idList(req, ids)) {
        return refusal(kBadParameter, "uid, sex or showStr");
    }
    long long id = 0;
    rapidjson::StringBuffer sb;
    Writer w(sb);
    w.StartObject();
    if (_store.hasThumbnail(uid, sex, outfitKey(ids), &id)) {
        number(w, "code", 0);
        text(w, "url", "/thumbnails/" + std::to_string(id) + ".png");
    } else {
        number(w, "code", kNoThumbnail);
        text(w, "msg", "no%20thumbnail");
    }
    w.EndObject();
    return encoded(sb.GetString());
}

ApiServer::Reply ApiServer::addSmallImage(const httplib::Request& req, const DevContent&, const DevUser& account) {
    int uid = 0, sex = 0;
    std::vector<int> ids;
    if (!intParam(req, "uid", uid) || !intParam(req, "sex", sex) || !idList(req, ids)) {
        return refusal(kBadParameter, "uid, sex or showStr");
    }
    if (uid != account.uid) return refusal(kNotYours, "an account uploads its own thumbnail only");
    if (!req.has_file("files")) return refusal(kBadParameter, "no files part");
    std::string png = req.get_file_value("files").content;
    static const std::string kSignature("\x89PNG\r\n\x1a\n", 8);
    if (png.compare(0, kSignature.size(), kSignature) != 0) return refusal(kBadParameter, "not a PNG picture");
    if (!_store.putThumbnail(uid, sex, outfitKey(ids), png)) return refusal(kUnknownUser, "cannot store");
    return encoded("{\"code\":0}");
}

ApiServer::Reply ApiServer::baseActions(const DevContent& c) {
    rapidjson::StringBuffer sb;
    Writer w(sb);
    w.StartObject();
    number(w, "code", 0);
    text(w, "basicactionMd5", c.basicactionMd5);
    key(w, "data");
    w.StartArray();
    for (const DevBaseAction& a : c.baseActions) {
        w.StartObject();
        number(w, "bacid", a.bacid);
        text(w, "md5", md5For(a.reskey, a.md5));
        text(w, "reskey", a.reskey);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    return encoded(sb.GetString());
}

ApiServer::Reply ApiServer::commFile(const httplib::Request& req, const DevContent& c) {
    std::string file = c.commFile(req.path.substr(5));
    if (file.empty()) return notFound();
    std::ifstream in(file, std::ios::binary);
    if (!in) return notFound();
    std::stringstream bytes;
    bytes << in.rdbuf();
    Reply r;
    r.body = bytes.str();
    r.type = contentType(file);
    return r;
}

ApiServer::Reply ApiServer::thumbnailFile(const httplib::Request& req) {
    std::string name = req.path.substr(std::string("/thumbnails/").size());
    int id = 0;
    if (name.size() < 5 || name.compare(name.size() - 4, 4, ".png") != 0 ||
        !parseInt(name.substr(0, name.size() - 4), id)) {
        return notFound();
    }
    Reply r;
    if (!_store.thumbnail(id, r.body)) return notFound();
    r.type = "image/png";
    return r;
}

void ApiServer::deliver(Reply reply, const DevFault& fault, httplib::Response& res) {
    res.status = reply.status;
    if (fault.corrupt && !reply.body.empty()) {
        // Same length, different bytes: digests and archives no longer check out.
        size_t from = reply.body.size() / 3;
        size_t count = std::min<size_t>(16, reply.body.size() - from);
        for (size_t i = from; i < from + count; ++i) reply.body[i] = static_cast<char>(reply.body[i] ^ 0x5a);
    }
    if (!fault.truncate && !fault.stallMs && !fault.slowBytesPerSecond) {
        res.set_content(reply.body, reply.type.c_str());
        return;
    }
    auto body = std::make_shared<std::string>(std::move(reply.body));
    const size_t half = body->size() / 2;
    res.set_content_provider(body->size(), reply.type.c_str(),
                             [this, body, half, fault](size_t offset, size_t length, httplib::DataSink& sink) {
                                 if (fault.truncate || fault.stallMs) {
                                     if (offset < half) return sink.write(body->data() + offset, half - offset);
                                     if (fault.stallMs) waitFor(fault.stallMs);
                                     return false;  // closes the connection short of the announced length
                                 }
                                 size_t chunk = std::max<size_t>(1, static_cast<size_t>(fault.slowBytesPerSecond) / 10);
                                 size_t n = std::min(chunk, length);
                                 if (!sink.write(body->data() + offset, n)) return false;
                                 return offset + n >= body->size() || waitFor(100);
                             });
}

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

void ApiServer::control(const httplib::Request& req, httplib::Response& res) {
    const std::string what = req.path.substr(std::string("/__control/").size());
    auto intOr = [&](const char* name, int fallback) {
        int v = fallback;
        return intParam(req, name, v) ? v : fallback;
    };
    if (what == "fault") {
        DevFault f;
        f.prefix = req.get_param_value("prefix");
        f.status = intOr("status", 0);
        f.delayMs = intOr("delay", 0);
        f.stallMs = intOr("stall", 0);
        f.truncate = intOr("truncate", 0) != 0;
        f.corrupt = intOr("corrupt", 0) != 0;
        f.slowBytesPerSecond = intOr("slow", 0);
        f.wrongMd5 = intOr("wrongmd5", 0) != 0;
        f.replaceBody = req.has_param("body");
        f.body = req.get_param_value("body");
        f.times = intOr("times", -1);
        if (f.prefix.empty() || f.prefix[0] != '/') {
            res.status = 400;
            res.set_content("prefix must start with /", "text/plain");
            return;
        }
        _faults.set(f);
    } else if (what == "clear-faults") {
        _faults.clear();
    } else if (what == "requests") {
        std::lock_guard<std::mutex> lock(_recordMutex);
        std::string out = "[";
        for (size_t i = 0; i < _records.size(); ++i) out += (i ? "," : "") + _records[i];
        res.set_content(out + "]", "application/json");
        return;
    } else if (what == "clear-requests") {
        std::lock_guard<std::mutex> lock(_recordMutex);
        _records.clear();
    } else if (what == "reset") {
        std::string error;
        if (!reload(error) || !_store.seed(*content())) {
            res.status = 500;
            res.set_content(error.empty() ? "cannot seed" : error, "text/plain");
            return;
        }
        _faults.clear();
        std::lock_guard<std::mutex> lock(_recordMutex);
        _records.clear();
    } else {
        res.status = 404;
        res.set_content("unknown control", "text/plain");
        return;
    }
    res.set_content("ok", "text/plain");
}
