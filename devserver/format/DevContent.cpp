/*
 * Turns the JSON files of a content folder into in-memory records and answers lookups on them.
 * load reads and checks the files first, then builds the records, filling absent members with
 * defaults and missing digests from the files under comm/. Both the digest step and later callers
 * resolve paths through commFile, which depends on `folder` being set. Lookups by id go through
 * maps of vector positions, so the vectors must not be reordered or shortened after loading.
 */
#include "devserver/format/DevContent.h"

#include <limits.h>
#include <rapidjson/document.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "engine/base/CheckedNumber.h"
#include "engine/base/JsonReader.h"
#include "src/net/MD5.h"

namespace {

using rapidjson::Value;

// These readers need `v` to be a JSON object, because FindMember may not be called on other
// values; callers check IsObject first.
int intOf(const Value& v, const char* key, int fallback) {
    auto it = v.FindMember(key);
    if (it == v.MemberEnd()) return fallback;
    // A number no int holds counts as absent.
    return engine::jsonInteger<int>(it->value).value_or(fallback);
}

// Takes integers as well as fractions; text or null under the key gives the fallback.
double numberOf(const Value& v, const char* key, double fallback) {
    auto it = v.FindMember(key);
    return it != v.MemberEnd() && it->value.IsNumber() ? it->value.GetDouble() : fallback;
}

long long int64Of(const Value& v, const char* key) {
    auto it = v.FindMember(key);
    if (it == v.MemberEnd()) return 0;
    return engine::jsonInteger<long long>(it->value).value_or(0);
}

// Passes the length along, so a string with an embedded NUL is kept whole.
std::string textOf(const Value& v, const char* key) {
    auto it = v.FindMember(key);
    return it != v.MemberEnd() && it->value.IsString() ? std::string(it->value.GetString(), it->value.GetStringLength())
                                                       : std::string();
}

// A file that cannot be opened is an error only when `required`; otherwise the caller gets an
// empty object and true. Content that does not parse or is not an object fails in both cases.
bool readJson(const std::string& path, rapidjson::Document& doc, bool required, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (required) error = path + ": cannot be read";
        // A new Document is null, so it is made an object for the member lookups that follow.
        doc.SetObject();
        return !required;
    }
    std::stringstream text;
    text << in.rdbuf();
    // The server's own, locally generated files: a synthetic catalogue of 20,000 dresses is
    // larger than the limit of one reply.
    engine::JsonReader::Limits limits;
    // 256 shifted left by 20 is 268,435,456 bytes, or 256 MiB.
    limits.maxBytes = size_t(256) << 20;
    engine::JsonReader::Parsed parsed = engine::JsonReader::parse(text.str(), limits);
    const engine::JsonReader::Error& parseError = parsed.error();
    if (parsed) doc = std::move(parsed).value();
    // After a failed parse the document is still null, so the parse error is tested first to give
    // the more exact message.
    if (parseError || !doc.IsObject()) {
        error = path + ": " + (parseError ? parseError.describe() : std::string("not an object"));
        return false;
    }
    return true;
}

// The pointer leads into the document that owns `v` and is valid only while that document lives
// unchanged. Null stands for both an absent member and one of another type.
const Value* arrayOf(const Value& v, const char* key) {
    auto it = v.FindMember(key);
    return it != v.MemberEnd() && it->value.IsArray() ? &it->value : nullptr;
}

DevDress readDress(const Value& v) {
    DevDress d;
    d.pid = intOf(v, "pid", 0);
    d.fid = intOf(v, "fid", 0);
    d.coin = intOf(v, "coin", 0);
    d.diamond = intOf(v, "diamond", 0);
    d.lolipop = intOf(v, "lolipop", 0);
    d.charm = intOf(v, "charm", 0);
    d.forever = intOf(v, "forever", 0);
    d.saleType = intOf(v, "saleType", 0);
    d.vtime = intOf(v, "vtime", 0);
    d.discount = numberOf(v, "discount", 1.0);
    d.pname = textOf(v, "pname");
    d.iconUrl = textOf(v, "iconUrl");
    d.resUrl = textOf(v, "resUrl");
    d.md5 = textOf(v, "md5");
    d.pdesc = textOf(v, "pdesc");
    d.saleIcon = textOf(v, "saleIcon");
    if (const Value* members = arrayOf(v, "packages")) {
        for (const Value& m : members->GetArray()) {
            // A member may be a bare id or an object: [11, {"propid": 12}] gives 11 and 12. Other
            // kinds of element are skipped.
            if (m.IsInt())
                d.packages.push_back(m.GetInt());
            else if (m.IsObject())
                d.packages.push_back(intOf(m, "propid", 0));
        }
    }
    return d;
}

DevUser readUser(const Value& v) {
    DevUser u;
    u.uid = intOf(v, "uid", 0);
    u.openid = textOf(v, "openid");
    u.cert = textOf(v, "cert");
    u.sex = intOf(v, "sex", 0);
    u.gold = intOf(v, "gold", 0);
    u.diamond = numberOf(v, "diamond", 0);
    u.lollipop = intOf(v, "lollipop", 0);
    u.maxfatigue = intOf(v, "maxfatigue", 100);
    u.charm = intOf(v, "charm", 0);
    u.showCharm = intOf(v, "showCharm", 0);
    if (const Value* shows = arrayOf(v, "shows")) {
        for (const Value& s : shows->GetArray()) {
            if (!s.IsObject()) continue;
            DevShowSeed seed;
            seed.pid = intOf(s, "pid", 0);
            seed.isShow = intOf(s, "isShow", 0);
            // A starting dress without this member has no time limit.
            seed.isForever = intOf(s, "isForever", 1);
            seed.etimeMs = int64Of(s, "etime");
            u.shows.push_back(seed);
        }
    }
    return u;
}

}  // namespace

// Only reading the files can fail, and that happens before any record is built, so after a failure
// `out` holds nothing but the folder.
bool DevContent::load(const std::string& folderPath, DevContent& out, std::string& error) {
    out = DevContent();
    out.folder = folderPath;
    // File names are appended directly, so the folder must end in a slash; an empty folder stays
    // empty and means the working directory.
    if (!out.folder.empty() && out.folder.back() != '/') out.folder.push_back('/');

    rapidjson::Document catalogue, users, actions;
    if (!readJson(out.folder + "catalogue.json", catalogue, true, error)) return false;
    if (!readJson(out.folder + "users.json", users, true, error)) return false;
    if (!readJson(out.folder + "baseactions.json", actions, false, error)) return false;

    out.iconPath = textOf(catalogue, "iconPath");
    out.resPath = textOf(catalogue, "resPath");
    if (const Value* types = arrayOf(catalogue, "types")) {
        for (const Value& t : types->GetArray()) {
            if (!t.IsObject()) continue;
            DevType type;
            type.fid = intOf(t, "fid", 0);
            // A type without its own findex takes its fid.
            type.findex = intOf(t, "findex", type.fid);
            type.fname = textOf(t, "fname");
            type.fdesc = textOf(t, "fdesc");
            type.icon = textOf(t, "icon");
            type.iconPath = textOf(t, "iconPath");
            type.lightIcon = textOf(t, "lightIcon");
            out.types.push_back(type);
        }
    }
    if (const Value* dresses = arrayOf(catalogue, "dresses")) {
        for (const Value& v : dresses->GetArray()) {
            if (!v.IsObject()) continue;
            DevDress d = readDress(v);
            // Packages carry the digest of their file unless the catalogue says otherwise.
            if (d.md5.empty() && !d.resUrl.empty()) {
                // Relies on out.folder, set at the top. When the file is not found the digest
                // stays empty and loading goes on.
                std::string file = out.commFile(d.resUrl);
                if (!file.empty()) d.md5 = MD5::fileMd5(file.c_str());
            }
            // The size before the push is the position of the new record. Positions survive the
            // vector's reallocation and a copy of the whole object, where pointers would not. If a
            // pid occurs twice, both records stay in the list and dress() finds the later one.
            out._dressIndex[d.pid] = out.dresses.size();
            out.dresses.push_back(d);
        }
    }
    if (const Value* list = arrayOf(users, "users")) {
        for (const Value& v : list->GetArray()) {
            if (!v.IsObject()) continue;
            DevUser u = readUser(v);
            // As with dresses, the later of two users with one uid is the one user() finds.
            out._userIndex[u.uid] = out.users.size();
            out.users.push_back(u);
        }
    }
    std::string digestSource;
    if (const Value* data = arrayOf(actions, "data")) {
        for (const Value& v : data->GetArray()) {
            if (!v.IsObject()) continue;
            DevBaseAction a;
            a.bacid = intOf(v, "bacid", 0);
            a.reskey = textOf(v, "reskey");
            a.md5 = textOf(v, "md5");
            if (a.md5.empty() && !a.reskey.empty()) {
                std::string file = out.commFile(a.reskey);
                if (!file.empty()) a.md5 = MD5::fileMd5(file.c_str());
            }
            // Each action adds "bacid:reskey:md5;", for example "3:/a.zip:" followed by its digest
            // and ";". The combined digest thus depends on every action's id, path and digest, and
            // on their order.
            digestSource += std::to_string(a.bacid) + ":" + a.reskey + ":" + a.md5 + ";";
            out.baseActions.push_back(a);
        }
    }
    // A digest given in the file takes precedence over the computed one.
    out.basicactionMd5 = textOf(actions, "basicactionMd5");
    if (out.basicactionMd5.empty()) out.basicactionMd5 = MD5(digestSource).toString();
    return true;
}

// The pointer refers into `dresses` and ends with this object or with a change to that vector.
const DevDress* DevContent::dress(int pid) const {
    auto it = _dressIndex.find(pid);
    return it == _dressIndex.end() ? nullptr : &dresses[it->second];
}

const DevUser* DevContent::user(int uid) const {
    auto it = _userIndex.find(uid);
    return it == _userIndex.end() ? nullptr : &users[it->second];
}

// Users without an account have empty fields, which an empty pair would match, so empty input is
// refused first. The scan returns the first match in file order.
const DevUser* DevContent::account(const std::string& openid, const std::string& cert) const {
    if (openid.empty() || cert.empty()) return nullptr;
    for (const DevUser& u : users) {
        if (u.openid == openid && u.cert == cert) return &u;
    }
    return nullptr;
}

// Checks the text of the path first, then where it really leads on disk. The result is the
// resolved absolute path, not the one passed in.
std::string DevContent::commFile(const std::string& path) const {
    // Only plain relative segments: no "..", no hidden tricks with NUL or backslashes.
    if (path.empty() || path.find('\0') != std::string::npos || path.find('\\') != std::string::npos) return "";
    std::stringstream segments(path);
    std::string segment;
    while (std::getline(segments, segment, '/')) {
        // Compares whole segments: "/res/../x" is refused, while a name such as "a..b" passes.
        if (segment == "..") return "";
    }
    std::string root = folder + "comm";
    // Accepts the path with or without its leading slash: "/res/1.zip" and "res/1.zip" join to the
    // same file.
    std::string joined = root + (path[0] == '/' ? "" : "/") + path;
    char resolvedRoot[PATH_MAX], resolved[PATH_MAX];
    // realpath follows symbolic links and fails for a path that does not exist. The root is
    // resolved too, so that both sides of the comparison below are in the same form.
    if (!realpath(root.c_str(), resolvedRoot) || !realpath(joined.c_str(), resolved)) return "";
    std::string r(resolved), base(resolvedRoot);
    // The prefix must end at a segment boundary: with the base "/srv/comm", "/srv/comm2/a" shares
    // the prefix but is refused because "2" follows it.
    if (r.compare(0, base.size(), base) != 0 || (r.size() > base.size() && r[base.size()] != '/')) return "";
    struct stat st;
    // Directories under the root, and the root itself, are turned away here.
    if (stat(resolved, &st) != 0 || !S_ISREG(st.st_mode)) return "";
    return r;
}
