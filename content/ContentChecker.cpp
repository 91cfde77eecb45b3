/*
 * Checks generated content and gathers the problems as text lines, going on after most findings so
 * that one run shows many of them. The entry point at the end decides from what the path holds
 * whether it is a package, a single item, an application folder, a server folder or both together.
 * The bone table is loaded first because the item and export checks depend on it. Base action
 * packages come before the scripts, since both they and the application's exports fill the set of
 * animations that scripts may name. Files are mostly read through a per-folder cache, so checks
 * that share a file do not load it again.
 */
#include "content/ContentChecker.h"

#include <rapidjson/document.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "content/AvatarMaker.h"
#include "content/AvatarModel.h"
#include "content/CheckReport.h"
#include "content/FileTree.h"
#include "content/ItemChecker.h"
#include "content/LayoutChecker.h"
#include "content/SceneNeeds.h"
#include "content/ScriptChecker.h"
#include "content/ZipReader.h"
#include "engine/render/Image.h"
#include "src/common/SqliteDatabase.h"
#include "src/net/MD5.h"

namespace content {

namespace {

namespace fs = std::filesystem;
using Value = rapidjson::Value;

// stat follows links, so a link to a regular file counts as a file.
bool isFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An empty path stays empty: adding a slash would turn it into the root of the file system.
std::string slashed(std::string path) {
    if (!path.empty() && path.back() != '/') path.push_back('/');
    return path;
}

// Files of one folder read on demand and kept, so each is read once.
class Folder {
public:
    explicit Folder(std::string root) : _root(slashed(std::move(root))) {}
    // Gives null for a file that is missing, unreadable or outside the folder, and a pointer to an
    // empty string for an empty file. The pointer stays valid while the Folder lives, because
    // later insertions do not move a map's elements.
    const std::string* read(const std::string& path) {
        auto it = _files.find(path);
        if (it == _files.end()) {
            std::string bytes;
            std::optional<std::string> value;
            // Paths stay inside the folder: the checker reads what content names, not what it escapes to.
            if (path.find("..") == std::string::npos && !path.empty() && path[0] != '/' && isFile(_root + path) &&
                FileTree::readFile(_root + path, bytes))
                value = std::move(bytes);
            // Failures are kept as well, as an empty optional, so a missing file is not looked for
            // again.
            it = _files.emplace(path, std::move(value)).first;
        }
        return it->second ? &*it->second : nullptr;
    }
    // The returned function holds this Folder by pointer and must not outlive it. The prefix is
    // joined before read() tests the path, so a ".." in a name given by an item is refused too.
    ItemChecker::Lookup lookup(const std::string& prefix) {
        return [this, prefix](const std::string& p) { return read(prefix + p); };
    }
    const std::string& root() const { return _root; }

private:
    std::string _root;
    std::map<std::string, std::optional<std::string>> _files;
};

// FindMember works on objects only, so v has to be one. A number written as text or with a
// fraction counts as absent and gives the fallback.
int intOf(const Value& v, const char* key, int fallback = 0) {
    auto it = v.FindMember(key);
    return it != v.MemberEnd() && it->value.IsInt() ? it->value.GetInt() : fallback;
}

// Absent, of another type and empty all come back as "", so callers need a single test for them.
std::string textOf(const Value& v, const char* key) {
    auto it = v.FindMember(key);
    return it != v.MemberEnd() && it->value.IsString() ? it->value.GetString() : "";
}

// Upper-case digits are refused because the sums are compared as plain text.
bool isMd5Text(const std::string& s) {
    if (s.size() != 32) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// A false result means the problem is already in the report, so callers simply return. A null text
// stands for a file that could not be read.
bool parseJson(const std::string* text, const std::string& where, rapidjson::Document& doc, CheckReport& report) {
    if (!text) {
        report.add(where, "missing");
        return false;
    }
    doc.Parse(text->c_str(), text->size());
    if (doc.HasParseError() || !doc.IsObject()) {
        report.add(where, "not a JSON object");
        return false;
    }
    return true;
}

// Decodes the whole picture instead of looking at its first bytes, so a damaged file fails as
// well. Null bytes count as no picture, which lets callers pass on a failed read.
bool isPng(const std::string* bytes) {
    engine::Image image;
    return bytes && image.loadPNGFromMemory(std::vector<uint8_t>(bytes->begin(), bytes->end()));
}

// Takes the bone data from the given file, else from the application folder, else from the text
// AvatarMaker generates. A source that was chosen but cannot be read is reported and leaves the
// table empty; the next source is not tried, as that would hide the problem.
BoneTable loadBones(const std::string& boneXml, Folder* app, CheckReport& report) {
    BoneTable bones;
    std::string error, text;
    std::string where = boneXml;
    if (!boneXml.empty()) {
        if (!FileTree::readFile(boneXml, text)) report.add(boneXml, "cannot be read");
    } else if (app && app->read("AnimatonData/bone.xml")) {
        text = *app->read("AnimatonData/bone.xml");
        where = "AnimatonData/bone.xml";
    } else if (app) {
        report.add("AnimatonData/bone.xml", "missing");
    } else {
        text = AvatarMaker::boneXml();
    }
    // Text left empty by a failed read is not parsed, so the same file is not reported a second
    // time.
    if (!text.empty() && !BoneTable::parse(text, bones, error)) report.add(where, error);
    return bones;
}

// The interface bones and the bones of every type must be in each avatar export; the body's
// and underclothes' bones belong to no dress type (they are put on last and would overwrite).
std::set<std::string> requiredBones(const BoneTable& bones, CheckReport& report) {
    // Works on a copy, so the interface bones added here do not get into the table the item checks
    // use.
    std::set<std::string> required = bones.all;
    for (const auto& [bone, variant] : AvatarModel::interfaceBones()) required.insert(bone);
    for (const char* own : {"body", "underclothes"}) {
        auto it = bones.types.find(own);
        if (it == bones.types.end()) continue;
        // A bone shared by "body" and "underclothes" themselves gives two lines, one from each
        // side.
        for (const std::string& bone : it->second)
            for (const auto& [type, names] : bones.types)
                if (type != own && std::find(names.begin(), names.end(), bone) != names.end())
                    report.add("AnimatonData/bone.xml",
                               "bone '" + bone + "' of '" + own + "' is also a bone of '" + type + "'");
    }
    return required;
}

// Frame events carry the view from their fifth character on: -1, 0 or 1.
void checkEvents(const std::vector<std::string>& events, const std::string& where, CheckReport& report) {
    // The same event usually recurs over many frames; one line for each distinct text is enough.
    std::set<std::string> seen;
    for (const std::string& e : events) {
        if (!seen.insert(e).second) continue;
        // "abcd-1" leaves "-1" and passes; "abc1" has only four characters, leaves nothing and is
        // reported.
        const std::string tail = e.size() > 4 ? e.substr(4) : "";
        if (tail != "-1" && tail != "0" && tail != "1")
            report.add(where, "frame event '" + e + "' does not carry -1, 0 or 1 from its fifth character");
    }
}

// Collects the exports that passed their check, from the application and from the base action
// packages, for checkScripts to ask about.
struct Animations {
    std::set<std::string> app, server;  // full names "<G>_<N>"
    // Both genders are needed, but they may come from different places: "girl_fall" in one set and
    // "boy_fall" in the other is complete.
    bool complete(const std::string& animation) const {
        for (const std::string& g : AvatarModel::genders()) {
            const std::string name = AvatarModel::fullName(g, animation);
            if (!app.count(name) && !server.count(name)) return false;
        }
        return true;
    }
};

// The file test comes first so that a missing database and an unreadable one get different lines.
// Opening read-only keeps the check from changing the file it looks at.
void checkSeedDatabase(const std::string& path, CheckReport& report) {
    const std::string where = "SkinDataBase.db";
    if (!isFile(path)) {
        report.add(where, "missing");
        return;
    }
    SqliteDatabase db;
    if (!db.openReadOnly(path)) {
        report.add(where, "not a SQLite database");
        return;
    }
    const std::map<std::string, std::vector<std::string>> tables = {
        {"AnimationData", {"ID", "MD5", "resURL", "storagePath", "isLatest"}},
        {"XmlData", {"Name", "MD5", "resURL", "storagePath", "isLatest"}},
    };
    for (const auto& [table, columns] : tables) {
        // The table names are this checker's own texts, never outside input.
        SqliteStatement& info = db.cached("PRAGMA table_info(" + table + ")");
        // table_info returns a row per column with the name at index 1. A table that does not
        // exist returns no rows, so it ends in the same finding as wrong columns.
        std::vector<std::string> found;
        while (info.step() == SqliteStatement::Step::Row) found.push_back(info.columnText(1));
        // The lists must be equal: an extra or moved column is reported just like a missing one.
        if (found != columns) report.add(where, "table \"" + table + "\" lacks its five columns in order");
    }
}

// Has to run before checkScripts, because it fills the application's set of animations.
void checkApplication(Folder& app, const BoneTable& bones, Animations& animations, CheckReport& report) {
    const std::set<std::string> required = requiredBones(bones, report);
    const std::string exports = "AnimatonData/exportjson/";
    // A missing export folder gets no line of its own here; the standby test further down reports
    // it for each gender.
    if (isFolder(app.root() + exports)) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(app.root() + exports))
            if (entry.is_directory()) names.push_back(entry.path().filename().string());
        // A directory is listed in no fixed order, so sorting keeps the report the same from run
        // to run.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            const std::string file = exports + name + "/" + name + ".ExportJson";
            const std::string* text = app.read(file);
            if (!text) {
                report.add(exports + name, "holds no " + name + ".ExportJson");
                continue;
            }
            std::vector<std::string> events;
            // Only an export that passes is counted. A standby export that fails therefore also
            // brings the "no standby export" line below.
            if (ItemChecker::checkExport(*text, file, name, app.lookup(exports + name + "/"), required, report,
                                         &events))
                animations.app.insert(name);
            checkEvents(events, file, report);
        }
    }
    // Standby has to be in the application itself; a base action package does not make up for it,
    // so only the app set is asked.
    for (const std::string& g : AvatarModel::genders()) {
        if (!animations.app.count(AvatarModel::fullName(g, "standby")))
            report.add(exports, "no standby export for '" + g + "'");
        for (const char* type : {"body", "underclothes"}) {
            // For "body" and "girl" this gives "AnimatonData/DefaultSkin/default_body_girl/",
            // which is checked like any other item folder.
            const std::string folder = "AnimatonData/DefaultSkin/default_" + std::string(type) + "_" + g + "/";
            ItemChecker::checkItem(app.lookup(folder), folder, bones, report);
        }
    }
}

void checkScripts(Folder& app, const Animations& animations, CheckReport& report) {
    const std::string folder = "AnimatonData/animationconfig/";
    // Tested before the folder, so a missing folder is still reported through this file.
    if (!app.read(folder + "standby.xml")) report.add(folder + "standby.xml", "missing");
    if (!isFolder(app.root() + folder)) return;
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(app.root() + folder))
        if (entry.path().extension() == ".xml") files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    ScriptChecker::Names names;
    // These functions hold references to the parameters, so names must not be kept beyond this
    // call. An animation counts only if both genders have it.
    names.animation = [&](const std::string& a) { return animations.complete(a); };
    names.file = [&](const std::string& f) { return app.read(f) != nullptr; };
    for (const std::string& f : files) ScriptChecker::check(*app.read(folder + f), folder + f, names, report);
}

void checkScenes(Folder& app, CheckReport& report) {
    // The layouts read through the same cache as the pictures below, so a file named by both is
    // loaded once.
    LayoutChecker::check([&](const std::string& p) { return app.read(p); }, report);
    for (const std::string& picture : SceneNeeds::pictures()) {
        const std::string* bytes = app.read(picture);
        if (!bytes)
            report.add(picture, "missing");
        else if (!isPng(bytes))
            report.add(picture, "not a PNG picture");
    }
    rapidjson::Document language;
    // A text that is present but empty is reported like an absent one. If the file itself is bad,
    // parseJson has already said so and the keys are skipped.
    if (parseJson(app.read("language/languageCN.json"), "language/languageCN.json", language, report)) {
        for (const std::string& key : SceneNeeds::languageKeys())
            if (textOf(language, key.c_str()).empty())
                report.add("language/languageCN.json", "no text for \"" + key + "\"");
    }
    checkSeedDatabase(app.root() + "SkinDataBase.db", report);
}

void checkBaseActions(Folder& server, Animations& animations, const BoneTable& bones, CheckReport& report) {
    rapidjson::Document doc;
    const std::string* text = server.read("baseactions.json");
    // The list is optional: without it there are no base actions and nothing to report.
    if (!text) return;
    if (!parseJson(text, "baseactions.json", doc, report)) return;
    auto data = doc.FindMember("data");
    if (data == doc.MemberEnd() || !data->value.IsArray()) {
        report.add("baseactions.json", "has no \"data\" list");
        return;
    }
    const std::set<std::string> required = bones.all;
    for (const Value& a : data->value.GetArray()) {
        const std::string reskey = textOf(a, "reskey"), md5 = textOf(a, "md5");
        const std::string where = "comm" + reskey;
        const std::string* bytes = server.read("comm" + reskey);
        if (reskey.empty() || !bytes) {
            report.add("baseactions.json", "package '" + reskey + "' is missing");
            continue;
        }
        // A wrong sum does not end the check, so the package's contents are still looked at. An
        // entry that lists no sum is not compared.
        if (!md5.empty() && MD5(*bytes).toString() != md5) report.add(where, "its MD5 is not the listed " + md5);
        std::map<std::string, std::string> entries;
        std::string error;
        if (!ZipReader::read(server.root() + "comm" + reskey, entries, error)) {
            report.add(where, error);
            continue;
        }
        // The export's name comes from the package's file name: "/action/girl_fall.zip" gives
        // "girl_fall.zip" and then "girl_fall". The part before the dot has to be a full name of
        // gender and animation, or complete() will not find it.
        const std::string file = reskey.substr(reskey.rfind('/') + 1);
        const std::string name = file.substr(0, file.rfind('.'));
        // The slash is part of the comparison, so "girl_fall2/a.png" does not pass for a file of
        // "girl_fall/".
        for (const auto& [entry, content] : entries)
            if (entry.compare(0, name.size() + 1, name + "/") != 0)
                report.add(where, "entry '" + entry + "' lies outside its folder '" + name + "/'");
        auto exportEntry = entries.find(name + "/" + name + ".ExportJson");
        if (exportEntry == entries.end()) {
            report.add(where, "holds no " + name + "/" + name + ".ExportJson");
            continue;
        }
        // Serves the export's files from the unpacked entries, with names relative to the
        // package's own folder. The pointers are valid for this round of the loop only, as entries
        // is made anew for each package.
        auto lookup = [&](const std::string& p) -> const std::string* {
            auto it = entries.find(name + "/" + p);
            return it == entries.end() ? nullptr : &it->second;
        };
        std::vector<std::string> events;
        if (ItemChecker::checkExport(exportEntry->second, where + ":" + exportEntry->first, name, lookup, required,
                                     report, &events))
            animations.server.insert(name);
        checkEvents(events, where, report);
    }
}

// Goes from the catalogue to its types, dresses and package members and last to the users. Without
// a readable catalogue or its dress list the check ends early, since the later steps compare
// against the pids gathered from the dresses.
void checkServer(Folder& server, const BoneTable& bones, CheckReport& report) {
    rapidjson::Document catalogue;
    if (!parseJson(server.read("catalogue.json"), "catalogue.json", catalogue, report)) return;
    const std::string iconPath = textOf(catalogue, "iconPath");
    if (iconPath.empty() || iconPath[0] == '/' || iconPath.back() != '/')
        report.add("catalogue.json", "\"iconPath\" is not a relative folder ending in \"/\"");
    // Catalogue paths start with "/" and lie under "comm": "/icon/1.png" is read from
    // "comm/icon/1.png". Anything else, including an empty path, gives null and so counts as
    // missing.
    auto comm = [&](const std::string& path) {
        return path.empty() || path[0] != '/' ? nullptr : server.read("comm" + path);
    };
    std::set<int> fids;
    auto types = catalogue.FindMember("types");
    if (types != catalogue.MemberEnd() && types->value.IsArray()) {
        for (const Value& t : types->value.GetArray()) {
            const int fid = intOf(t, "fid");
            fids.insert(fid);
            for (const char* key : {"icon", "lightIcon"})
                if (!isPng(comm(textOf(t, key))))
                    report.add("catalogue.json", "type " + std::to_string(fid) + ": " + key + " '" + textOf(t, key) +
                                                     "' is not a picture of the server");
        }
    }
    // Types 1 to 10 must each be listed; a catalogue without a type list gets ten lines.
    for (int fid = 1; fid <= 10; ++fid)
        if (!fids.count(fid)) report.add("catalogue.json", "no dress type " + std::to_string(fid));
    // Maps each pid to its type. The dress loop fills it, and the member and user checks after it
    // rely on it being complete.
    std::map<int, int> fidOf;
    auto dresses = catalogue.FindMember("dresses");
    if (dresses == catalogue.MemberEnd() || !dresses->value.IsArray()) {
        report.add("catalogue.json", "has no \"dresses\" list");
        return;
    }
    for (const Value& d : dresses->value.GetArray()) {
        const int pid = intOf(d, "pid"), fid = intOf(d, "fid");
        const std::string label = "dress " + std::to_string(pid);
        // Has to come before the assignment below, which would make every pid look like a repeat.
        // After a repeat the later type counts.
        if (fidOf.count(pid)) report.add("catalogue.json", label + " is listed twice");
        fidOf[pid] = fid;
        if (pid <= 9) report.add("catalogue.json", label + ": a pid of 9 or less never reaches the checkout");
        if (fid < 1 || fid > 10) report.add("catalogue.json", label + ": unknown type " + std::to_string(fid));
        // "forever" 0 is a dress without time limit; any other value lasts "vtime" days.
        const int forever = intOf(d, "forever"), vtime = intOf(d, "vtime");
        // Absent numbers read as 0, so a dress that gives neither passes as one without time
        // limit. 1 with 7 days passes; 1 with 0 days and 0 with 7 days are each reported.
        if (forever != 0 && vtime <= 0)
            report.add("catalogue.json", label + ": time-limited (\"forever\" " + std::to_string(forever) +
                                             ") but lasting " + std::to_string(vtime) + " days");
        if (forever == 0 && vtime != 0)
            report.add("catalogue.json",
                       label + ": without time limit (\"forever\" 0) but lasting " + std::to_string(vtime) + " days");
        if (!isPng(comm(textOf(d, "iconUrl"))))
            report.add("catalogue.json", label + ": its icon '" + textOf(d, "iconUrl") + "' is missing");
        // A sale icon is optional: an empty one is skipped, while one that is named must be a
        // picture.
        const std::string sale = textOf(d, "saleIcon");
        if (!sale.empty() && !isPng(comm(sale)))
            report.add("catalogue.json", label + ": its sale icon '" + sale + "' is missing");
        const std::string md5 = textOf(d, "md5"), resUrl = textOf(d, "resUrl");
        if (!isMd5Text(md5))
            report.add("catalogue.json", label + ": md5 '" + md5 + "' is not 32 lower-case hex digits");
        const std::string* package = comm(resUrl);
        // Without the package its sum and contents cannot be checked. The steps above need no
        // package, so their findings are already in the report by now.
        if (!package) {
            report.add("catalogue.json", label + ": its package '" + resUrl + "' is missing");
            continue;
        }
        // A listed sum that is malformed was reported above, so it is not compared as well.
        if (isMd5Text(md5) && MD5(*package).toString() != md5)
            report.add("comm" + resUrl, "its MD5 " + MD5(*package).toString() + " is not the catalogue's " + md5);
        ItemChecker::checkPackage(server.root() + "comm" + resUrl, "comm" + resUrl, pid, fid, bones, report);
    }
    // A second pass, because a package may name a dress that is listed after it.
    for (const Value& d : dresses->value.GetArray()) {
        auto members = d.FindMember("packages");
        if (members == d.MemberEnd() || !members->value.IsArray()) continue;
        for (const Value& m : members->value.GetArray()) {
            // A member is either an object with "propid" or a bare number. Anything else becomes
            // 0, which is reported unless a dress has that pid.
            const int member = m.IsObject() ? intOf(m, "propid") : (m.IsInt() ? m.GetInt() : 0);
            auto it = fidOf.find(member);
            // Types 9 and 10 cannot be members, so a package cannot hold one of them.
            if (it == fidOf.end() || it->second < 1 || it->second > 8)
                report.add("catalogue.json", "package " + std::to_string(intOf(d, "pid")) + ": member " +
                                                 std::to_string(member) + " is not a dress of types 1 to 8");
        }
    }
    rapidjson::Document users;
    // A missing user list is a finding here, unlike a missing list of base actions.
    if (!parseJson(server.read("users.json"), "users.json", users, report)) return;
    auto list = users.FindMember("users");
    if (list == users.MemberEnd() || !list->value.IsArray()) {
        report.add("users.json", "has no \"users\" list");
        return;
    }
    for (const Value& u : list->value.GetArray()) {
        auto shows = u.FindMember("shows");
        // A user without a "shows" list owns nothing and passes.
        if (shows == u.MemberEnd() || !shows->value.IsArray()) continue;
        for (const Value& s : shows->value.GetArray())
            if (!fidOf.count(intOf(s, "pid")))
                report.add("users.json", "user " + std::to_string(intOf(u, "uid")) + " owns dress " +
                                             std::to_string(intOf(s, "pid")) + ", which the catalogue lacks");
    }
}

}  // namespace

// An empty result means no problem was found. An empty boneXml leaves the choice of bone data to
// loadBones.
std::vector<std::string> ContentChecker::check(const std::string& path, const std::string& boneXml) {
    CheckReport report;
    const std::string root = slashed(path);
    if (isFile(path) && path.size() > 4 && path.compare(path.size() - 4, 4, ".zip") == 0) {
        const BoneTable bones = loadBones(boneXml, nullptr, report);
        const std::string file = path.substr(path.rfind('/') + 1);
        // Reads the leading digits of the file name: "1024.zip" gives 1024, and a name without
        // them gives 0. The type is passed as 0 because there is no catalogue to take it from.
        const int pid = std::atoi(file.c_str());
        ItemChecker::checkPackage(path, file, pid, 0, bones, report);
        return report.lines;
    }
    // Both subfolders must exist for the path to count as whole content. Otherwise the path itself
    // is tried as the application and as the server folder.
    const bool whole = isFolder(root + "app") && isFolder(root + "server");
    const std::string appRoot = whole ? root + "app/" : root;
    const std::string serverRoot = whole ? root + "server/" : root;
    const bool hasApp = isFolder(appRoot + "AnimatonData"), hasServer = isFile(serverRoot + "catalogue.json");
    // A single item is tried last, so a "skin.xml" lying beside real content does not turn the
    // check into an item check.
    if (!hasApp && !hasServer) {
        if (isFile(root + "skin.xml")) {
            Folder item(root);
            const BoneTable bones = loadBones(boneXml, nullptr, report);
            ItemChecker::checkItem(item.lookup(""), "", bones, report);
        } else {
            report.add(path, "holds neither content, a server folder, an item nor a package");
        }
        return report.lines;
    }
    Folder app(appRoot), server(serverRoot);
    // A server folder checked alone takes the bone data of an application folder beside it.
    Folder sibling(root + "../app/");
    // With neither folder at hand the pointer is null, and loadBones uses the generated bone data.
    Folder* boneSource = hasApp ? &app : (isFile(sibling.root() + "AnimatonData/bone.xml") ? &sibling : nullptr);
    // Lines of whole content name their files from the content folder ("app/...", "server/...").
    CheckReport appReport, serverReport;
    // Findings on the bone data go to the application's lines when there is an application, as the
    // file is normally part of it.
    const BoneTable bones = loadBones(boneXml, boneSource, hasApp ? appReport : serverReport);
    Animations animations;
    if (hasServer) {
        // Must come before checkApplication and checkScripts below: a script may name an animation
        // that only a base action package brings.
        checkBaseActions(server, animations, bones, serverReport);
        checkServer(server, bones, serverReport);
    } else if (isFile(root + "../server/baseactions.json")) {
        // For an application checked alone, the packages of a server folder beside it still count
        // as known animations, so scripts naming them are not reported. That folder's own problems
        // are dropped, as it is not the one being checked.
        Folder beside(root + "../server/");
        CheckReport ignored;
        checkBaseActions(beside, animations, bones, ignored);
    }
    if (hasApp) {
        checkApplication(app, bones, animations, appReport);
        checkScripts(app, animations, appReport);
        checkScenes(app, appReport);
    }
    // The application's lines come before the server's, although the server was checked first. The
    // prefix is added for whole content only; a folder checked alone keeps names relative to
    // itself.
    for (const std::string& line : appReport.lines) report.lines.push_back((whole ? "app/" : "") + line);
    for (const std::string& line : serverReport.lines) report.lines.push_back((whole ? "server/" : "") + line);
    return report.lines;
}

}  // namespace content
