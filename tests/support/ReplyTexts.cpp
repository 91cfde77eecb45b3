/*
 * Makes sample records and turns records into JSON reply strings for tests to serve or compare
 * against. dress and type derive a record from a number alone, so the same number gives the same
 * record. The public builders each own a StringBuffer and a Writer, and pass that Writer to the
 * small helpers in the unnamed namespace, which append to whatever object is open. Members come
 * out in the order of the calls, so reordering calls changes the text.
 */
#include "tests/support/ReplyTexts.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace replytexts {

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// The length is passed along, so a NUL inside the value does not cut it short; the Writer escapes
// it.
void text(Writer& w, const char* key, const std::string& value) {
    w.Key(key);
    w.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
}
void number(Writer& w, const char* key, int value) {
    w.Key(key);
    w.Int(value);
}

void writeDress(Writer& w, const Dress& d) {
    w.StartObject();
    number(w, "pid", d.pid);
    text(w, "pname", d.pname);
    number(w, "diamond", d.diamond);
    number(w, "coin", d.coin);
    number(w, "lolipop", d.lolipop);
    w.Key("discount");
    w.Double(d.discount);
    number(w, "charm", d.charm);
    number(w, "fid", d.fid);
    text(w, "iconUrl", d.iconUrl);
    text(w, "resUrl", d.resUrl);
    text(w, "md5", d.md5);
    text(w, "pdesc", d.pdesc);
    number(w, "forever", d.forever);
    text(w, "saleIcon", d.saleIcon);
    number(w, "saleType", d.saleType);
    number(w, "vtime", d.vtime);
    // Each number becomes an object of its own: packages {7, 9} gives [{"propid":7},{"propid":9}],
    // and no packages gives [].
    w.Key("packages");
    w.StartArray();
    for (int member : d.packages) {
        w.StartObject();
        number(w, "propid", member);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
}

// Leaves the object open so that the caller can add its own member; dressList and showInfo close
// it with their last EndObject.
void writeHead(Writer& w, const std::string& iconPath, const std::string& resPath) {
    w.StartObject();
    number(w, "code", 0);
    text(w, "iconPath", iconPath);
    text(w, "resPath", resPath);
}

}  // namespace

Dress dress(int pid, int fid) {
    Dress d;
    std::string n = std::to_string(pid);
    d.pid = pid;
    d.fid = fid;
    // The remainder by 3 picks the price: pid 6 costs 7 coins, pid 4 costs 5 diamonds, and pid 5
    // has neither. The + 1 keeps a chosen price from being 0. Lollipops are set apart from this,
    // so pid 6 also asks 6 of them, while pid 14 costs nothing at all.
    d.coin = pid % 3 == 0 ? pid % 50 + 1 : 0;
    d.diamond = pid % 3 == 1 ? pid % 20 + 1 : 0;
    d.lolipop = pid % 7;
    // The space stays percent-encoded in the record: pid 4 is named "dress%204".
    d.pname = "dress%20" + n;
    d.iconUrl = "/icon/dress/" + n + ".png";
    d.resUrl = "/res/" + n + ".zip";
    char md5[33];
    // Not a digest of anything, just 32 hex digits that differ between pids: the product wraps at
    // 32 bits and the odd factor keeps results distinct. Pid 1 gives 24 zeros and then 9e3779b1.
    // The buffer's 33rd byte is for the ending NUL.
    std::snprintf(md5, sizeof md5, "%032x", static_cast<unsigned>(pid) * 2654435761u);
    d.md5 = md5;
    d.pdesc = "about " + n;
    d.charm = pid % 11;
    return d;
}

std::string dressObject(const Dress& d) {
    rapidjson::StringBuffer sb;
    Writer w(sb);
    writeDress(w, d);
    return sb.GetString();
}

std::string dressList(const std::vector<Dress>& dresses, const std::string& iconPath, const std::string& resPath) {
    rapidjson::StringBuffer sb;
    Writer w(sb);
    writeHead(w, iconPath, resPath);
    w.Key("result");
    w.StartArray();
    for (const Dress& d : dresses) writeDress(w, d);
    w.EndArray();
    w.EndObject();
    return sb.GetString();
}

std::string showInfo(const Dress& d, const std::string& iconPath, const std::string& resPath) {
    rapidjson::StringBuffer sb;
    Writer w(sb);
    writeHead(w, iconPath, resPath);
    w.Key("showInfo");
    writeDress(w, d);
    w.EndObject();
    return sb.GetString();
}

Type type(int fid) {
    std::string n = std::to_string(fid);
    // The values follow the order in which the struct declares its members, so moving a member
    // there means moving it here. findex falls as fid rises: type 5 gets 95 and type 6 gets 94.
    return Type{fid,
                "type " + n,
                "/icon/type/" + n + ".png",
                "/icon/type/" + n + "_on.png",
                100 - fid,
                "about type " + n,
                "/icon/type/"};
}

std::string typeList(const std::vector<Type>& types) {
    rapidjson::StringBuffer sb;
    Writer w(sb);
    w.StartObject();
    number(w, "code", 0);
    w.Key("list");
    w.StartArray();
    for (const Type& t : types) {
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
    return sb.GetString();
}

std::string userShows(const std::vector<Show>& shows) {
    rapidjson::StringBuffer sb;
    Writer w(sb);
    w.StartObject();
    number(w, "code", 0);
    w.Key("userShows");
    w.StartArray();
    for (const Show& s : shows) {
        w.StartObject();
        number(w, "charm", s.charm);
        // Without an end time the whole "etime" member is left out, rather than written as null or
        // as zeros.
        if (s.hasEtime) {
            w.Key("etime");
            w.StartObject();
            number(w, "date", s.date);
            number(w, "day", s.day);
            number(w, "hours", s.hours);
            number(w, "minutes", s.minutes);
            number(w, "month", s.month);
            number(w, "seconds", s.seconds);
            // Written as a double, since a time in milliseconds would not fit an int.
            w.Key("time");
            w.Double(s.time);
            number(w, "timezoneOffset", s.timezoneOffset);
            number(w, "year", s.year);
            w.EndObject();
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

std::string userInfo(int sex, double diamond, int gold, int lollipop, int maxfatigue, int charm, int showCharm) {
    rapidjson::StringBuffer sb;
    Writer w(sb);
    w.StartObject();
    number(w, "code", 0);
    w.Key("user");
    w.StartObject();
    number(w, "maxfatigue", maxfatigue);
    w.Key("diamond");
    w.Double(diamond);
    number(w, "gold", gold);
    number(w, "lollipop", lollipop);
    number(w, "sex", sex);
    number(w, "charm", charm);
    number(w, "showCharm", showCharm);
    w.EndObject();
    w.EndObject();
    return sb.GetString();
}

// Parsing and writing again drops the whitespace but keeps the order of members, so two texts that
// differ only in that order stay different. For example { "a" : 1 } becomes {"a":1}. Empty input
// is a parse error too.
std::string compact(const std::string& json) {
    rapidjson::Document d;
    d.Parse(json.c_str(), json.size());
    if (d.HasParseError()) return "not json";
    rapidjson::StringBuffer sb;
    Writer w(sb);
    d.Accept(w);
    return std::string(sb.GetString(), sb.GetSize());
}

}  // namespace replytexts
