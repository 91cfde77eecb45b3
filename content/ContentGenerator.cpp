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
#include "src/net/MD5.h"

namespace content {

namespace {

using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

void text(Writer& w, const char* key, const std::string& value) {
    w.Key(key);
    w.String(value.c_str(), rapidjson::SizeType(value.size()));
}

void number(Writer& w, const char* key, long long value) {
    w.Key(key);
    w.Int64(value);
}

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

struct ShowSeed {
    int pid, isShow, isForever;
    long long etime;
};

struct UserSeed {
    int uid;
    std::string openid, cert;
    int sex, gold;
    double diamond;
    int lollipop, charm;
    std::vector<ShowSeed> shows;
};

// The users the server starts with. 9032394 is the module's default own user; its account is
// the one the tests and the demo sign in with.
std::vector<UserSeed> users(const std::vector<DressEntry>& dresses, bool standard) {
    // 2030-01-01: a fixed end time keeps the file the same on every run.
    const long long kLater = 1893456000000LL;
    if (standard) {
        return {
            {9032394,
             "devOpenid0123456789abcdefXYZ",
             "devCert0123456789abcdefghijklmnopqrstuvwxyzQ",
             0,
             500,
             60.0,
             12,
             40,
             {{103, 1, 1, 0},
              {204, 1, 1, 0},
              {302, 1, 1, 0},
              {601, 1, 1, 0},
              {701, 1, 1, 0},
              {401, 0, 1, 0},
              {505, 0, 0, kLater},
              {1002, 0, 1, 0}}},
            {9032401,
             "boyOpenid0123456789abcdefXYZ",
             "boyCert0123456789abcdefghijklmnopqrstuvwxyzQ",
             1,
             200,
             10.0,
             5,
             25,
             {{105, 1, 1, 0}, {208, 1, 1, 0}, {303, 1, 1, 0}, {604, 1, 1, 0}, {801, 1, 1, 0}, {1003, 1, 1, 0}}},
            {9032402,
             "",
             "",
             0,
             80,
             3.0,
             1,
             30,
             {{110, 1, 1, 0}, {402, 1, 1, 0}, {506, 1, 0, kLater}, {1004, 1, 1, 0}}},
            {9032403,
             "",
             "",
             1,
             30,
             0.0,
             0,
             12,
             {{106, 1, 1, 0}, {210, 1, 1, 0}, {305, 1, 1, 0}, {603, 1, 1, 0}, {705, 1, 1, 0}}},
        };
    }
    // A synthetic catalogue: the default user wears the first dress of each type.
    UserSeed me{
        9032394, "devOpenid0123456789abcdefXYZ", "devCert0123456789abcdefghijklmnopqrstuvwxyzQ", 0, 500, 60.0, 12, 40,
        {}};
    std::vector<bool> worn(11, false);
    for (const DressEntry& d : dresses) {
        if (worn[size_t(d.fid)]) continue;
        worn[size_t(d.fid)] = true;
        me.shows.push_back({d.pid, 1, 1, 0});
    }
    return {me};
}

std::string usersJson(const std::vector<UserSeed>& list) {
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    w.Key("users");
    w.StartArray();
    for (const UserSeed& u : list) {
        w.StartObject();
        number(w, "uid", u.uid);
        if (!u.openid.empty()) text(w, "openid", u.openid);
        if (!u.cert.empty()) text(w, "cert", u.cert);
        number(w, "sex", u.sex);
        number(w, "gold", u.gold);
        w.Key("diamond");
        w.Double(u.diamond);
        number(w, "lollipop", u.lollipop);
        number(w, "maxfatigue", 100);
        number(w, "charm", u.charm);
        number(w, "showCharm", u.charm);
        w.Key("shows");
        w.StartArray();
        for (const ShowSeed& s : u.shows) {
            w.StartObject();
            number(w, "pid", s.pid);
            number(w, "isShow", s.isShow);
            number(w, "isForever", s.isForever);
            number(w, "etime", s.etime);
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    return finished(buffer);
}

std::string catalogueJson(const std::vector<DressEntry>& dresses, const std::map<int, std::string>& md5s) {
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    text(w, "iconPath", "icon/dress/");
    text(w, "resPath", "AnimatonData/skindata/");
    w.Key("types");
    w.StartArray();
    for (const DressTypeEntry& t : DressCatalogue::types()) {
        w.StartObject();
        number(w, "fid", t.fid);
        number(w, "findex", t.fid);
        text(w, "fname", t.fname);
        text(w, "fdesc", t.fdesc);
        text(w, "icon", "/icon/type/" + std::to_string(t.fid) + ".png");
        text(w, "iconPath", "icon/type/");
        text(w, "lightIcon", "/icon/type/" + std::to_string(t.fid) + "_on.png");
        w.EndObject();
    }
    w.EndArray();
    w.Key("dresses");
    w.StartArray();
    for (const DressEntry& d : dresses) {
        w.StartObject();
        number(w, "pid", d.pid);
        number(w, "fid", d.fid);
        text(w, "pname", d.pname);
        text(w, "pdesc", d.pname);
        number(w, "coin", d.coin);
        number(w, "diamond", d.diamond);
        number(w, "lolipop", d.lolipop);
        number(w, "charm", d.charm);
        number(w, "forever", d.forever);
        number(w, "vtime", d.vtime);
        w.Key("discount");
        w.Double(1.0);
        text(w, "iconUrl", DressCatalogue::iconUrl(d.pid));
        text(w, "resUrl", DressCatalogue::resUrl(d.pid));
        text(w, "md5", md5s.at(d.pid));
        text(w, "saleIcon", d.saleIcon);
        number(w, "saleType", d.saleIcon.empty() ? 0 : 1);
        w.Key("packages");
        w.StartArray();
        for (int member : d.members) {
            w.StartObject();
            number(w, "propid", member);
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    return finished(buffer);
}

std::string baseActionsJson(const std::vector<std::pair<std::string, std::string>>& packages) {
    std::string digestSource;
    for (const auto& [reskey, md5] : packages) digestSource += reskey + ":" + md5 + ";";
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    text(w, "basicactionMd5", MD5(digestSource).toString());
    w.Key("data");
    w.StartArray();
    int bacid = 1;
    for (const auto& [reskey, md5] : packages) {
        w.StartObject();
        number(w, "bacid", bacid++);
        text(w, "reskey", reskey);
        text(w, "md5", md5);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    return finished(buffer);
}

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
    if (FileTree::makeFolders(app.root().substr(0, app.root().size() - 1)) &&
        !SeedDatabase::write(app.full("SkinDataBase.db"), error))
        app.fail(error);
    std::string db;
    if (FileTree::readFile(app.full("SkinDataBase.db"), db)) {
        report.files += 1;
        report.bytes += db.size();
    }
    account(app, report);
}

void ContentGenerator::writeServer(const std::string& serverFolder, int scale, GenerateReport& report) {
    FileTree server(serverFolder);
    const bool standard = scale <= 0;
    const std::vector<DressEntry> dresses = standard ? DressCatalogue::standard() : DressCatalogue::synthetic(scale);
    report.dresses = int(dresses.size());
    for (const DressTypeEntry& t : DressCatalogue::types()) {
        server.write("comm/icon/type/" + std::to_string(t.fid) + ".png", IconArt::typeIcon(t.fid, false).png());
        server.write("comm/icon/type/" + std::to_string(t.fid) + "_on.png", IconArt::typeIcon(t.fid, true).png());
    }
    for (int i = 0; i < 3; ++i)
        server.write("comm/icon/sale/sale_" + std::to_string(i) + ".png", IconArt::saleIcon(i).png());
    std::map<int, std::string> md5s;
    for (const DressEntry& d : dresses) {
        server.write("comm" + DressCatalogue::iconUrl(d.pid), IconArt::dressIcon(d).png());
        const std::string bytes = server.writeZip("comm" + DressCatalogue::resUrl(d.pid), DressPackager::package(d));
        md5s[d.pid] = MD5(bytes).toString();
    }
    server.write("catalogue.json", catalogueJson(dresses, md5s));
    server.write("users.json", usersJson(users(dresses, standard)));

    AvatarMaker avatar;
    std::vector<std::pair<std::string, std::string>> packages;
    for (const std::string& gender : AvatarModel::genders()) {
        for (const std::string& animation : AvatarModel::animations()) {
            if (AvatarModel::shippedWithApplication(animation)) continue;
            const std::string reskey = "/base/" + AvatarModel::fullName(gender, animation) + ".zip";
            const std::string bytes = server.writeZip("comm" + reskey, avatar.baseActionPackage(gender, animation));
            packages.emplace_back(reskey, MD5(bytes).toString());
        }
    }
    server.write("baseactions.json", baseActionsJson(packages));
    account(server, report);
}

GenerateReport ContentGenerator::generate(const std::string& root, int scale) {
    GenerateReport report;
    std::string base = root;
    if (!base.empty() && base.back() != '/') base.push_back('/');
    writeApplication(base + "app/", report);
    writeServer(base + "server/", scale, report);
    return report;
}

}  // namespace content
