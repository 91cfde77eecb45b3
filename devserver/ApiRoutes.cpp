/*
 * Answers the requests of the development server. A fixed table maps each exact path to a member
 * handler; files under /comm/ and /thumbnails/ are served before that lookup. api() checks the
 * method, the common query and the account first, so its handlers can rely on a known account,
 * while control() calls its handlers without those checks. Successful API answers are JSON put
 * through the reply codec, and malformed requests get plain JSON. Wallets, outfits and thumbnails
 * live in _store; _faults holds the faults the control routes set, and these can also change the
 * digests that catalogue replies announce.
 */
#include "devserver/ApiRoutes.h"

#include <httplib.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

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
// Sent only inside an encoded reply by smallImage: a missing thumbnail is an ordinary answer
// there, not a refused request.
constexpr int kNoThumbnail = -2;
constexpr int kBadParameter = -3;
// Also stands for a purchase, save or thumbnail that the store would not carry out.
constexpr int kUnknownUser = -4;
// buyShow and saveShow send this encoded, addSmallImage sends it as plain JSON.
constexpr int kNotYours = -5;
constexpr int kWalletShort = -6;
constexpr int kUnknownDress = -7;

// Accepts a decimal number only when the parse reaches the end of the text: "12" gives 12, "12x"
// and "" fail. strtoll skips leading blanks and takes a sign, so " 7" and "-7" pass. `out` keeps
// its old value on failure.
bool parseInt(const std::string& s, int& out) {
    if (s.empty()) return false;
    // strtoll sets errno on overflow but does not reset it on success, so a value left by an
    // earlier call would reject a good number.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(s.c_str(), &end, 10);
    // errno catches numbers too large even for long long; the range test catches those that fit
    // there but not in an int, such as 2147483648.
    if (errno || *end || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

// "showStr": ids separated by "|"; missing or empty is the empty list.
bool idList(const httplib::Request& req, std::vector<int>& out) {
    out.clear();
    if (!req.has_param("showStr")) return true;
    std::string list = req.get_param_value("showStr");
    if (list.empty()) return true;
    std::stringstream in(list);
    std::string item;
    // An empty item between separators fails in parseInt, so "1||2" is refused. A trailing
    // separator passes, because getline yields no further item after it: "1|2|" gives 1 and 2. On
    // failure `out` still holds the ids read before the bad one.
    while (std::getline(in, item, '|')) {
        int id = 0;
        if (!parseInt(item, id)) return false;
        out.push_back(id);
    }
    return true;
}

// The outfit a thumbnail shows: its dress ids, placeholders dropped, in ascending order.
std::string outfitKey(std::vector<int> ids) {
    // remove_if only moves the kept ids forward; erase then cuts off the tail. Ids 30, 0, 4, -1
    // become "4|30", so the same clothes give the same key in whatever order they are sent.
    // Repeated ids stay repeated.
    ids.erase(std::remove_if(ids.begin(), ids.end(), [](int id) { return id <= 0; }), ids.end());
    std::sort(ids.begin(), ids.end());
    std::string key;
    for (size_t i = 0; i < ids.size(); ++i) key += (i ? "|" : "") + std::to_string(ids[i]);
    return key;
}

// Accepts the 8-4-4-4-12 form with capital hex digits only; a lower-case letter makes it fail.
bool isUpperUuid(const std::string& s) {
    if (s.size() != 36) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        char c = s[i];
        // The four dash positions must hold a dash and the other 32 a digit or A to F, so a dash
        // out of place fails too.
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

// Only the body is set; status and content type stay at the defaults of ApiReply.
ApiReply encoded(const std::string& json) {
    ApiReply r;
    // A local codec: the module's singletons belong to its engine thread, and this runs on the
    // server's pool.
    MKBase64 codec;
    r.body = codec.encode(json);
    return r;
}

// Shared by refusal() and encodedRefusal(), which differ only in whether this JSON then goes
// through the codec. The message is percent-encoded here, so callers pass plain text.
std::string refusalJson(int code, const std::string& message) {
    rapidjson::StringBuffer sb;
    Writer w(sb);
    w.StartObject();
    number(w, "code", code);
    text(w, "msg", percentEncode(message));
    w.EndObject();
    return sb.GetString();
}

// Sends the JSON unencoded and leaves the HTTP status at its default, so the caller has to read
// "code" to see the refusal.
ApiReply refusal(int code, const std::string& message) {
    ApiReply r;
    r.body = refusalJson(code, message);
    r.type = "application/json";
    return r;
}

// A purchase or save the account may not make is answered in the reply codec, like the route's
// other answers, so the zone reads its code and does not go on to save.
ApiReply encodedRefusal(int code, const std::string& message) { return encoded(refusalJson(code, message)); }

ApiReply notFound() {
    ApiReply r;
    r.status = 404;
    r.body = "not found";
    return r;
}

// A server date in the shape the module reads (the fields of a calendar date, UTC).
void writeTime(Writer& w, long long ms) {
    // Whole seconds for the calendar fields; the milliseconds dropped here survive in "time"
    // below.
    std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    // gmtime_r fills the caller's own struct. Plain gmtime may share one static result between the
    // pool's threads.
    gmtime_r(&t, &tm);
    w.StartObject();
    number(w, "date", tm.tm_mday);
    number(w, "day", tm.tm_wday);
    number(w, "hours", tm.tm_hour);
    number(w, "minutes", tm.tm_min);
    // Months count from 0 and years from 1900, as in struct tm: 1 March 2024 is written as month
    // 2, date 1, year 124, and day 5 for Friday.
    number(w, "month", tm.tm_mon);
    number(w, "seconds", tm.tm_sec);
    key(w, "time");
    // Present-day milliseconds do not fit in 32 bits; a double holds whole numbers exactly up to 2
    // to the power 53.
    w.Double(static_cast<double>(ms));
    number(w, "timezoneOffset", 0);
    number(w, "year", tm.tm_year);
    w.EndObject();
}

long long nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Goes by the ending alone and is case-sensitive, so ".PNG" falls through to the octet-stream
// default.
std::string contentType(const std::string& path) {
    auto ends = [&](const char* ext) {
        std::string e(ext);
        // The length test must come first: for a path shorter than the ending the subtraction
        // would wrap round and compare would throw.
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

// False for a missing parameter as well as a malformed one; callers answer both alike.
bool ApiRoutes::intParam(const httplib::Request& req, const char* name, int& out) {
    return req.has_param(name) && parseInt(req.get_param_value(name), out);
}

// Matches the whole path exactly and answers null when no row fits. API rows carry a method and a
// handler, control rows only a control, and route() and control() each test for their own pointer,
// so neither can run the other's rows.
const ApiRoutes::Route* ApiRoutes::findRoute(const std::string& path) {
    using A = ApiRoutes;
    // Being static, the table is built once, on the first call, and the pointers handed out stay
    // valid afterwards.
    static const Route kRoutes[] = {
        {"/mkShow/getTypelist.html", "GET", &A::typeList, nullptr},
        {"/mkShow/getlist.html", "GET", &A::dressList, nullptr},
        {"/mkShow/getShowInfo.html", "GET", &A::showInfo, nullptr},
        {"/mkShow/getUserShows.html", "GET", &A::userShows, nullptr},
        {"/sync/userinfo.html", "GET", &A::userInfo, nullptr},
        {"/mkShow/buyShow.html", "GET", &A::buyShow, nullptr},
        {"/mkShow/saveShow.html", "GET", &A::saveShow, nullptr},
        {"/mkShow/getSmallImage.html", "GET", &A::smallImage, nullptr},
        {"/mkShow/addSmallImage.html", "POST", &A::addSmallImage, nullptr},
        {"/setting/basicaction.html", "GET", &A::baseActions, nullptr},
        {"/__control/fault", nullptr, nullptr, &A::setFault},
        {"/__control/clear-faults", nullptr, nullptr, &A::clearFaults},
        {"/__control/release-fault", nullptr, nullptr, &A::releaseFault},
        {"/__control/requests", nullptr, nullptr, &A::requests},
        {"/__control/clear-requests", nullptr, nullptr, &A::clearRequests},
        {"/__control/reset", nullptr, nullptr, &A::reset},
    };
    for (const Route& route : kRoutes) {
        if (path == route.path) return &route;
    }
    return nullptr;
}

ApiReply ApiRoutes::route(const httplib::Request& req, const DevContent& c) {
    const std::string& path = req.path;
    // rfind with position 0 tests only the start of the path. File requests skip the common query
    // and account checks of api(), and another method than GET gets a 404.
    if (path.rfind("/comm/", 0) == 0) return req.method == "GET" ? commFile(req, c) : notFound();
    if (path.rfind("/thumbnails/", 0) == 0) return req.method == "GET" ? thumbnailFile(req) : notFound();
    const Route* found = findRoute(path);
    return found && found->handler ? api(*found, req, c) : notFound();
}

// Looks at the prefix only, so an unknown name below it still counts as a control path; control()
// answers that with its own 404.
bool ApiRoutes::isControl(const std::string& path) { return path.rfind("/__control/", 0) == 0; }

ApiReply ApiRoutes::control(const httplib::Request& req) {
    const Route* found = findRoute(req.path);
    if (!found || !found->control) {
        ApiReply r;
        r.status = 404;
        r.body = "unknown control";
        return r;
    }
    return (this->*found->control)(req);
}

ApiReply ApiRoutes::api(const Route& route, const httplib::Request& req, const DevContent& c) {
    // route() lets through only rows with a handler, and those have a method, so the null method
    // of control rows is not compared here.
    if (req.method != route.method) return refusal(kBadQuery, "wrong method");
    // The common query every request carries, and a known account behind it.
    if (req.get_param_value("appversion") != "120" || req.get_param_value("os") != "ios" ||
        req.get_param_value("opentype") != "2" || req.get_param_value("cid") != "appstore" ||
        !isUpperUuid(req.get_param_value("driverid"))) {
        return refusal(kBadQuery, "bad common query");
    }
    // The handlers take the account by reference, so a null result has to stop here.
    const DevUser* account = c.account(req.get_param_value("openid"), req.get_param_value("cert"));
    if (!account) return refusal(kBadQuery, "unknown account");
    return (this->*route.handler)(req, c, *account);
}

// The fault is looked up by the address commFile serves the resource under, so `resPath` must
// begin with a slash.
std::string ApiRoutes::md5For(const std::string& resPath, const std::string& md5) {
    // A digest that can never match, for tests of the module's digest check.
    return _faults.wrongMd5("/comm" + resPath) ? MD5("wrong:" + md5).toString() : md5;
}

// The uid must be a number but is not compared with the account; the list is the same for
// everyone.
ApiReply ApiRoutes::typeList(const httplib::Request& req, const DevContent& c, const DevUser&) {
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

// The digest is passed in rather than taken from the dress, because md5For may have swapped it for
// a wrong one.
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
    // Each member becomes an object of its own: ids 5 and 9 give [{"propid":5},{"propid":9}]. A
    // dress without members still gets an empty array.
    for (int member : d.packages) {
        w.StartObject();
        number(w, "propid", member);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
}
}  // namespace

ApiReply ApiRoutes::dressList(const httplib::Request&, const DevContent& c, const DevUser&) {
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

ApiReply ApiRoutes::showInfo(const httplib::Request& req, const DevContent& c, const DevUser&) {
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

// Also the answer to a purchase or a save, so the client gets the outfit as the store holds it
// after the change.
std::string ApiRoutes::userShowsJson(int uid) {
    rapidjson::StringBuffer sb;
    Writer w(sb);
    w.StartObject();
    number(w, "code", 0);
    key(w, "userShows");
    w.StartArray();
    for (const DevStore::Show& s : _store.shows(uid)) {
        w.StartObject();
        number(w, "charm", s.charm);
        // "etime" is left out for a dress owned forever or without a positive end time, so a
        // reader must cope with its absence.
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

ApiReply ApiRoutes::userShows(const httplib::Request& req, const DevContent&, const DevUser&) {
    int uid = 0;
    DevStore::Wallet wallet;
    if (!intParam(req, "uid", uid)) return refusal(kBadParameter, "uid");
    // The wallet itself is not used; the lookup only tells whether the user exists, so that an
    // unknown uid is refused instead of being given a list.
    if (!_store.wallet(uid, wallet)) return refusal(kUnknownUser, "unknown user " + std::to_string(uid));
    return encoded(userShowsJson(uid));
}

// Both numbers must be present, but only `userid` chooses the wallet, and it may belong to someone
// other than the account.
ApiReply ApiRoutes::userInfo(const httplib::Request& req, const DevContent&, const DevUser&) {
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

ApiReply ApiRoutes::buyShow(const httplib::Request& req, const DevContent& c, const DevUser& account) {
    int uid = 0;
    std::vector<int> ids;
    if (!intParam(req, "uid", uid) || !idList(req, ids)) return refusal(kBadParameter, "uid or showStr");
    // Checked before the store is touched, so a request for another user changes nothing.
    if (uid != account.uid) return encodedRefusal(kNotYours, "an account buys for itself only");
    // Only Bought leaves the switch and goes on to the fresh list; the other results return their
    // own code. A missing showStr arrives here as an empty list.
    switch (_store.buy(uid, ids, c, nowMs())) {
        case DevStore::BuyResult::UnknownDress: return encodedRefusal(kUnknownDress, "unknown dress");
        case DevStore::BuyResult::WalletShort: return encodedRefusal(kWalletShort, "not enough in the wallet");
        case DevStore::BuyResult::Failed: return encodedRefusal(kUnknownUser, "cannot buy");
        case DevStore::BuyResult::Bought: break;
    }
    return encoded(userShowsJson(uid));
}

ApiReply ApiRoutes::saveShow(const httplib::Request& req, const DevContent&, const DevUser& account) {
    int uid = 0;
    std::vector<int> ids;
    if (!intParam(req, "uid", uid) || !idList(req, ids)) return refusal(kBadParameter, "uid or showStr");
    if (uid != account.uid) return encodedRefusal(kNotYours, "an account saves its own outfit only");
    // The ids go to the store as sent, zeros and negatives included, unlike thumbnail keys, which
    // drop them.
    if (!_store.save(uid, ids)) return encodedRefusal(kUnknownUser, "cannot save");
    return encoded(userShowsJson(uid));
}

ApiReply ApiRoutes::smallImage(const httplib::Request& req, const DevContent&, const DevUser&) {
    int uid = 0, sex = 0;
    std::vector<int> ids;
    if (!intParam(req, "uid", uid) || !intParam(req, "sex", sex) || !idList(req, ids)) {
        return refusal(kBadParameter, "uid, sex or showStr");
    }
    long long id = 0;
    rapidjson::StringBuffer sb;
    Writer w(sb);
    w.StartObject();
    // User, sex and outfit key together find the picture, and addSmallImage stores under the same
    // three, so "9|0|3" finds what was uploaded for "3|9". On a hit the id goes into an address
    // that thumbnailFile can read back.
    if (_store.hasThumbnail(uid, sex, outfitKey(ids), &id)) {
        number(w, "code", 0);
        text(w, "url", "/thumbnails/" + std::to_string(id) + ".png");
    } else {
        number(w, "code", kNoThumbnail);
        // Written already percent-encoded, since this text does not pass through refusalJson.
        text(w, "msg", "no%20thumbnail");
    }
    w.EndObject();
    return encoded(sb.GetString());
}

ApiReply ApiRoutes::addSmallImage(const httplib::Request& req, const DevContent&, const DevUser& account) {
    int uid = 0, sex = 0;
    std::vector<int> ids;
    if (!intParam(req, "uid", uid) || !intParam(req, "sex", sex) || !idList(req, ids)) {
        return refusal(kBadParameter, "uid, sex or showStr");
    }
    if (uid != account.uid) return refusal(kNotYours, "an account uploads its own thumbnail only");
    if (!req.has_file("files")) return refusal(kBadParameter, "no files part");
    std::string png = req.get_file_value("files").content;
    static const std::string kSignature("\x89PNG\r\n\x1a\n", 8);
    // compare cuts its range to the bytes there are, so an upload shorter than the eight signature
    // bytes is refused without an exception.
    if (png.compare(0, kSignature.size(), kSignature) != 0) return refusal(kBadParameter, "not a PNG picture");
    if (!_store.putThumbnail(uid, sex, outfitKey(ids), png)) return refusal(kUnknownUser, "cannot store");
    return encoded("{\"code\":0}");
}

ApiReply ApiRoutes::baseActions(const httplib::Request&, const DevContent& c, const DevUser&) {
    rapidjson::StringBuffer sb;
    Writer w(sb);
    w.StartObject();
    number(w, "code", 0);
    // Written as configured: a wrong-digest fault changes the digests of single actions below, not
    // this one.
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

ApiReply ApiRoutes::commFile(const httplib::Request& req, const DevContent& c) {
    // Dropping five characters removes "/comm" and keeps the slash: "/comm/a/b.png" asks for
    // "/a/b.png".
    std::string file = c.commFile(req.path.substr(5));
    if (file.empty()) return notFound();
    std::ifstream in(file, std::ios::binary);
    if (!in) return notFound();
    std::stringstream bytes;
    // Copying an empty file sets the stream's fail bit, but str() still gives the empty body that
    // is wanted.
    bytes << in.rdbuf();
    ApiReply r;
    r.body = bytes.str();
    r.type = contentType(file);
    return r;
}

ApiReply ApiRoutes::thumbnailFile(const httplib::Request& req) {
    std::string name = req.path.substr(std::string("/thumbnails/").size());
    int id = 0;
    // At least one character must precede ".png", which also keeps the subtraction from wrapping.
    // "42.png" gives id 42, "x.png" a 404.
    if (name.size() < 5 || name.compare(name.size() - 4, 4, ".png") != 0 ||
        !parseInt(name.substr(0, name.size() - 4), id)) {
        return notFound();
    }
    ApiReply r;
    if (!_store.thumbnail(id, r.body)) return notFound();
    r.type = "image/png";
    return r;
}

ApiReply ApiRoutes::setFault(const httplib::Request& req) {
    // A malformed number counts as missing and takes the fallback, so a mistyped option raises no
    // error.
    auto intOr = [&](const char* name, int fallback) {
        int v = fallback;
        return intParam(req, name, v) ? v : fallback;
    };
    DevFault f;
    f.prefix = req.get_param_value("prefix");
    f.query = req.get_param_value("query");
    f.status = intOr("status", 0);
    f.delayMs = intOr("delay", 0);
    f.stallMs = intOr("stall", 0);
    f.truncate = intOr("truncate", 0) != 0;
    f.corrupt = intOr("corrupt", 0) != 0;
    f.slowBytesPerSecond = intOr("slow", 0);
    f.wrongMd5 = intOr("wrongmd5", 0) != 0;
    // Presence is recorded apart from the text, so an empty "body" can be told from none at all.
    f.replaceBody = req.has_param("body");
    f.body = req.get_param_value("body");
    f.times = intOr("times", -1);
    // Tested before _faults.set, so a refused request leaves the faults as they were. The empty
    // test comes first because the next one reads the first character.
    if (f.prefix.empty() || f.prefix[0] != '/') {
        ApiReply r;
        r.status = 400;
        r.body = "prefix must start with /";
        return r;
    }
    _faults.set(f);
    return {200, "ok"};
}

ApiReply ApiRoutes::clearFaults(const httplib::Request&) {
    // Faults go before the release; the other way round, a new request could still meet an old
    // fault between the two calls.
    _faults.clear();
    _server.releaseHeld();
    return {200, "ok"};
}

ApiReply ApiRoutes::releaseFault(const httplib::Request& req) {
    // The id of the removed fault, or 0 when none matched. It limits the release below to that one
    // fault, where clearFaults lets go of everything held.
    const unsigned long id = _faults.remove(req.get_param_value("prefix"), req.get_param_value("query"));
    if (id == 0) return {404, "no such fault"};
    _server.releaseFault(id);
    return {200, "ok"};
}

ApiReply ApiRoutes::requests(const httplib::Request&) { return {200, _server.requestsJson(), "application/json"}; }

ApiReply ApiRoutes::clearRequests(const httplib::Request&) {
    _server.clearRequests();
    return {200, "ok"};
}

ApiReply ApiRoutes::reset(const httplib::Request&) {
    std::string error;
    // A failed reload returns at once, leaving faults, held requests and the request log
    // untouched; the fallback text covers a failure that gave no reason.
    if (!_server.reloadAndSeed(error)) return {500, error.empty() ? "cannot seed" : error};
    _faults.clear();
    _server.releaseHeld();
    _server.clearRequests();
    return {200, "ok"};
}
