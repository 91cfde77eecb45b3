/*
 * Generates a content tree in two halves, the application's folder and the server's, each written
 * through a FileTree of its own. One GenerateReport travels by reference through both, so its
 * counts add up and the first error stays. The server half depends on order: dress and base-action
 * archives are written first, their MD5 digests are gathered, and the DevContent records that
 * carry those digests are turned into files at the end. Catalogue, pictures and packages come from
 * the other content classes; the users and the language table are made here.
 */
#include "content/ContentGenerator.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "content/AvatarMaker.h"
#include "content/AvatarModel.h"
#include "content/DressCatalogue.h"
#include "content/DressPackager.h"
#include "content/FileTree.h"
#include "content/IconArt.h"
#include "content/LayoutMaker.h"
#include "content/ScriptMaker.h"
#include "content/SeedDatabase.h"
#include "content/SoundMaker.h"
#include "content/UiArt.h"
#include "devserver/DevText.h"
#include "devserver/format/DevContentWriter.h"
#include "src/net/MD5.h"

namespace content {

namespace {

using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;
using devtext::text;

std::string finished(rapidjson::StringBuffer& buffer) {
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

std::string languageTable() {
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    text(w, "buy", "购买");
    text(w, "save", "保存");
    text(w, "shop_str_1", "分享前请先购买试穿中的服饰");
    text(w, "shop_str_2", "购买并保存以下服饰");
    text(w, "shop_str_3", "保存当前装扮");
    w.EndObject();
    return finished(buffer);
}

// A user of the standard content: the members the generator varies, the rest as every user has
// them (fatigue 100, the charm shown is the charm).
DevUser user(int uid, const std::string& openid, const std::string& cert, int sex, int gold, double diamond,
             int lollipop, int charm, std::vector<DevShowSeed> shows) {
    DevUser u;
    u.uid = uid;
    u.openid = openid;
    u.cert = cert;
    u.sex = sex;
    u.gold = gold;
    u.diamond = diamond;
    u.lollipop = lollipop;
    u.maxfatigue = 100;
    u.charm = charm;
    u.showCharm = charm;
    u.shows = std::move(shows);
    return u;
}

// Both catalogues sign in with this same account, uid 9032394; just the shows it holds differ.
DevUser defaultUser(std::vector<DevShowSeed> shows) {
    return user(9032394, "devOpenid0123456789abcdefXYZ", "devCert0123456789abcdefghijklmnopqrstuvwxyzQ", 0, 500, 60.0,
                12, 40, std::move(shows));
}

// The users the server starts with. 9032394 is the module's default own user; its account is
// the one the tests and the demo sign in with.
std::vector<DevUser> users(const std::vector<DressEntry>& dresses, bool standard) {
    // 2030-01-01: a fixed end time keeps the file the same on every run.
    const long long kLater = 1893456000000LL;
    // In these rows a third value of 1 goes with an end time of 0, and a third value of 0 goes
    // with kLater, as for 505 and 506. The pids are those of DressCatalogue::standard(), so a
    // change to its counts or numbering has to be matched here.
    if (standard) {
        return {
            defaultUser({{103, 1, 1, 0},
                         {204, 1, 1, 0},
                         {302, 1, 1, 0},
                         {601, 1, 1, 0},
                         {701, 1, 1, 0},
                         {401, 0, 1, 0},
                         {505, 0, 0, kLater},
                         {1002, 0, 1, 0}}),
            user(9032401, "boyOpenid0123456789abcdefXYZ", "boyCert0123456789abcdefghijklmnopqrstuvwxyzQ", 1, 200, 10.0,
                 5, 25,
                 {{105, 1, 1, 0}, {208, 1, 1, 0}, {303, 1, 1, 0}, {604, 1, 1, 0}, {801, 1, 1, 0}, {1003, 1, 1, 0}}),
            user(9032402, "", "", 0, 80, 3.0, 1, 30,
                 {{110, 1, 1, 0}, {402, 1, 1, 0}, {506, 1, 0, kLater}, {1004, 1, 1, 0}}),
            user(9032403, "", "", 1, 30, 0.0, 0, 12,
                 {{106, 1, 1, 0}, {210, 1, 1, 0}, {305, 1, 1, 0}, {603, 1, 1, 0}, {705, 1, 1, 0}}),
        };
    }
    // A synthetic catalogue: the default user wears the first dress of each type.
    std::vector<DevShowSeed> shows;
    // Indexed by fid directly. Eleven slots cover fids 0 to 10; a larger fid would run past the
    // end.
    std::vector<bool> worn(11, false);
    for (const DressEntry& d : dresses) {
        // The first dress in catalogue order wins its type. With 20 synthetic dresses, 10000 to
        // 10007 are taken for types 1 to 8, and 10008, type 1 again, is passed over.
        if (worn[size_t(d.fid)]) continue;
        worn[size_t(d.fid)] = true;
        shows.push_back({d.pid, 1, 1, 0});
    }
    return {defaultUser(std::move(shows))};
}

// The icon paths must agree with the files writeServer puts under "comm": for type 3,
// "/icon/type/3.png" is the file "comm/icon/type/3.png", and "3_on.png" is its lit twin.
DevType serverType(const DressTypeEntry& t) {
    DevType type;
    type.fid = t.fid;
    type.findex = t.fid;
    type.fname = t.fname;
    type.fdesc = t.fdesc;
    type.icon = "/icon/type/" + std::to_string(t.fid) + ".png";
    type.iconPath = "icon/type/";
    type.lightIcon = "/icon/type/" + std::to_string(t.fid) + "_on.png";
    return type;
}

// A dress as the server lists it: its name doubles as its description, a badge puts it on sale.
DevDress serverDress(const DressEntry& d, const std::string& md5) {
    DevDress dress;
    dress.pid = d.pid;
    dress.fid = d.fid;
    dress.pname = d.pname;
    dress.pdesc = d.pname;
    dress.coin = d.coin;
    dress.diamond = d.diamond;
    dress.lolipop = d.lolipop;
    dress.charm = d.charm;
    dress.forever = d.forever;
    dress.vtime = d.vtime;
    dress.discount = 1.0;
    dress.iconUrl = DressCatalogue::iconUrl(d.pid);
    dress.resUrl = DressCatalogue::resUrl(d.pid);
    // This has to be the digest of the very archive that resUrl names, which is why the caller
    // writes the archives before it builds the records.
    dress.md5 = md5;
    dress.saleIcon = d.saleIcon;
    dress.saleType = d.saleIcon.empty() ? 0 : 1;
    dress.packages = d.members;
    return dress;
}

// The base-action list with digests of their own; the list's digest covers every package's.
void addBaseActions(DevContent& records, const std::vector<std::pair<std::string, std::string>>& packages) {
    // Each package adds "<reskey>:<md5>;" to the source text, so the list's digest changes when a
    // package changes, is added or removed, or merely moves to another place in the order.
    std::string digestSource;
    int bacid = 1;
    for (const auto& [reskey, md5] : packages) {
        digestSource += reskey + ":" + md5 + ";";
        records.baseActions.push_back({bacid++, reskey, md5});
    }
    records.basicactionMd5 = MD5(digestSource).toString();
}

// Call once per tree, after its last write, because the tree's totals are added to what the report
// already holds. An error from an earlier tree is kept over a later one.
void account(FileTree& tree, GenerateReport& report) {
    report.files += tree.filesWritten();
    report.bytes += tree.bytesWritten();
    if (!tree.ok() && report.error.empty()) report.error = tree.error();
}

}  // namespace

void ContentGenerator::writeApplication(const std::string& appFolder, GenerateReport& report) {
    FileTree app(appFolder);
    AvatarMaker avatar;
    avatar.writeApplication(app);
    for (const auto& [path, script] : ScriptMaker::scripts()) app.write(path, ScriptMaker::toXml(script));
    for (const std::string& sound : ScriptMaker::soundFiles()) app.write(sound, SoundMaker::wav(sound));
    for (const auto& [path, layout] : LayoutMaker::layouts()) app.write(path, layout);
    for (const auto& [path, draw] : UiArt::pictures()) app.write(path, draw().png());
    app.write("language/languageCN.json", languageTable());
    std::string error;
    // The database is written straight to disk and not through the tree, so the folder must exist
    // first. The substr drops the last character of the root, its closing slash. A failed write is
    // handed to the tree by fail(), so that account() can pick it up with the other errors.
    if (FileTree::makeFolders(app.root().substr(0, app.root().size() - 1)) &&
        !SeedDatabase::write(app.full("SkinDataBase.db"), error))
        app.fail(error);
    std::string db;
    // The tree did not write this file and so has not counted it. Reading it back gives its size
    // for the report; if it can't be read, nothing is added.
    if (FileTree::readFile(app.full("SkinDataBase.db"), db)) {
        report.files += 1;
        report.bytes += db.size();
    }
    account(app, report);
}

void ContentGenerator::writeServer(const std::string& serverFolder, int scale, GenerateReport& report) {
    FileTree server(serverFolder);
    // Zero and negative scales both mean the standard catalogue.
    const bool standard = scale <= 0;
    const std::vector<DressEntry> dresses = standard ? DressCatalogue::standard() : DressCatalogue::synthetic(scale);
    // Counts packages and backgrounds too: the standard catalogue gives 80 single dresses, 3
    // packages and 4 backgrounds, 87 in all.
    report.dresses = int(dresses.size());
    for (const DressTypeEntry& t : DressCatalogue::types()) {
        server.write("comm/icon/type/" + std::to_string(t.fid) + ".png", IconArt::typeIcon(t.fid, false).png());
        server.write("comm/icon/type/" + std::to_string(t.fid) + "_on.png", IconArt::typeIcon(t.fid, true).png());
    }
    // Three badges, because DressCatalogue picks its sale icons with "% 3". A wider range there
    // needs more pictures here.
    for (int i = 0; i < 3; ++i)
        server.write("comm/icon/sale/sale_" + std::to_string(i) + ".png", IconArt::saleIcon(i).png());
    // Digests by pid, filled for each dress below and read back with at(), which throws if one is
    // missing. Pids must be unique: a repeated one would replace both the archive and its digest.
    std::map<int, std::string> md5s;
    for (const DressEntry& d : dresses) {
        server.write("comm" + DressCatalogue::iconUrl(d.pid), IconArt::dressIcon(d).png());
        // writeZip returns the archive's bytes, and the digest is taken from them without reading
        // the file again.
        const std::string bytes = server.writeZip("comm" + DressCatalogue::resUrl(d.pid), DressPackager::package(d));
        md5s[d.pid] = MD5(bytes).toString();
    }
    DevContent records;
    records.iconPath = "icon/dress/";
    records.resPath = "AnimatonData/skindata/";
    for (const DressTypeEntry& t : DressCatalogue::types()) records.types.push_back(serverType(t));
    for (const DressEntry& d : dresses) records.dresses.push_back(serverDress(d, md5s.at(d.pid)));
    records.users = users(dresses, standard);

    AvatarMaker avatar;
    std::vector<std::pair<std::string, std::string>> packages;
    for (const std::string& gender : AvatarModel::genders()) {
        for (const std::string& animation : AvatarModel::animations()) {
            // Animations that the application ships need no download, so they get neither an
            // archive nor a row in the base-action list.
            if (AvatarModel::shippedWithApplication(animation)) continue;
            // The reskey starts with a slash because it is both the tail of the file's path after
            // "comm" and the key stored in the records.
            const std::string reskey = "/base/" + AvatarModel::fullName(gender, animation) + ".zip";
            const std::string bytes = server.writeZip("comm" + reskey, avatar.baseActionPackage(gender, animation));
            packages.emplace_back(reskey, MD5(bytes).toString());
        }
    }
    addBaseActions(records, packages);
    // Last, since the records are complete only once the dress and base-action digests are in.
    for (const DevContentFile& file : DevContentWriter::files(records)) server.write(file.name, file.text);
    account(server, report);
}

// A missing slash is added, so "out" gives "out/app/" and "out/server/". An empty root is left
// empty and gives paths relative to the working folder; adding the slash there would point at the
// file system's root. The server half runs even when the application half has failed, and the
// report then keeps the application's error.
GenerateReport ContentGenerator::generate(const std::string& root, int scale) {
    GenerateReport report;
    std::string base = root;
    if (!base.empty() && base.back() != '/') base.push_back('/');
    writeApplication(base + "app/", report);
    writeServer(base + "server/", scale, report);
    return report;
}

}  // namespace content
