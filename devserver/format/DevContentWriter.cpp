/*
 * Serialises content records to pretty-printed JSON text, entirely in memory; saving it is left to
 * the caller. Each public function opens a writer on its own buffer, hands the records to the
 * helpers in list order and returns the finished text. The key names must stay equal to those
 * DevContent::load looks up, since the reader silently uses a default for a key it does not find.
 */
#include "devserver/format/DevContentWriter.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "devserver/DevText.h"

namespace {

using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;
using devtext::number;
using devtext::text;

// Leaves the key out altogether, for members whose absence has a meaning to the reader.
void textUnlessEmpty(Writer& w, const char* key, const std::string& value) {
    if (!value.empty()) text(w, key, value);
}

void decimal(Writer& w, const char* key, double value) {
    w.Key(key);
    w.Double(value);
}

// Call it after the outermost EndObject, when the buffer holds a complete document.
std::string finished(const rapidjson::StringBuffer& buffer) {
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

// findex is written even when it equals fid, so the reader's fallback is not used for these files.
void writeType(Writer& w, const DevType& t) {
    w.StartObject();
    number(w, "fid", t.fid);
    number(w, "findex", t.findex);
    text(w, "fname", t.fname);
    text(w, "fdesc", t.fdesc);
    text(w, "icon", t.icon);
    text(w, "iconPath", t.iconPath);
    text(w, "lightIcon", t.lightIcon);
    w.EndObject();
}

// Dresses spell the key "lolipop" and users "lollipop"; the reader expects exactly this
// difference.
void writeDress(Writer& w, const DevDress& d) {
    w.StartObject();
    number(w, "pid", d.pid);
    number(w, "fid", d.fid);
    text(w, "pname", d.pname);
    text(w, "pdesc", d.pdesc);
    number(w, "coin", d.coin);
    number(w, "diamond", d.diamond);
    number(w, "lolipop", d.lolipop);
    number(w, "charm", d.charm);
    number(w, "forever", d.forever);
    number(w, "vtime", d.vtime);
    decimal(w, "discount", d.discount);
    text(w, "iconUrl", d.iconUrl);
    text(w, "resUrl", d.resUrl);
    // Content that came from load usually has its digests filled in already. They are then written
    // out, and the next load takes them as given instead of digesting the files.
    textUnlessEmpty(w, "md5", d.md5);
    text(w, "saleIcon", d.saleIcon);
    number(w, "saleType", d.saleType);
    // Members as the replies carry them: objects with a "propid".
    w.Key("packages");
    w.StartArray();
    // Members 11 and 12 become [{"propid": 11}, {"propid": 12}]; a dress without members gets an
    // empty array.
    for (int member : d.packages) {
        w.StartObject();
        number(w, "propid", member);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
}

void writeUser(Writer& w, const DevUser& u) {
    w.StartObject();
    number(w, "uid", u.uid);
    textUnlessEmpty(w, "openid", u.openid);
    textUnlessEmpty(w, "cert", u.cert);
    number(w, "sex", u.sex);
    number(w, "gold", u.gold);
    // Diamonds may have a fraction, unlike gold and lollipops, so they are written as a double.
    decimal(w, "diamond", u.diamond);
    number(w, "lollipop", u.lollipop);
    number(w, "maxfatigue", u.maxfatigue);
    number(w, "charm", u.charm);
    number(w, "showCharm", u.showCharm);
    w.Key("shows");
    w.StartArray();
    for (const DevShowSeed& s : u.shows) {
        w.StartObject();
        number(w, "pid", s.pid);
        number(w, "isShow", s.isShow);
        number(w, "isForever", s.isForever);
        // The key is "etime" though the field is etimeMs; the value stays in milliseconds and
        // needs the 64-bit number.
        number(w, "etime", s.etimeMs);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
}

}  // namespace

std::string DevContentWriter::catalogueJson(const DevContent& content) {
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    text(w, "iconPath", content.iconPath);
    text(w, "resPath", content.resPath);
    w.Key("types");
    w.StartArray();
    for (const DevType& t : content.types) writeType(w, t);
    w.EndArray();
    w.Key("dresses");
    w.StartArray();
    // The order is kept, which matters if a pid occurs twice, as the reader's lookup then finds
    // the later record.
    for (const DevDress& d : content.dresses) writeDress(w, d);
    w.EndArray();
    w.EndObject();
    return finished(buffer);
}

std::string DevContentWriter::usersJson(const DevContent& content) {
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    w.Key("users");
    w.StartArray();
    for (const DevUser& u : content.users) writeUser(w, u);
    w.EndArray();
    w.EndObject();
    return finished(buffer);
}

std::string DevContentWriter::baseActionsJson(const DevContent& content) {
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    // When written, this digest is used as it stands, so a producer that changes the list must
    // clear or renew it.
    textUnlessEmpty(w, "basicactionMd5", content.basicactionMd5);
    w.Key("data");
    w.StartArray();
    for (const DevBaseAction& a : content.baseActions) {
        w.StartObject();
        number(w, "bacid", a.bacid);
        text(w, "reskey", a.reskey);
        textUnlessEmpty(w, "md5", a.md5);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    return finished(buffer);
}

// The names are the fixed ones load opens inside the folder, so each text must be saved under its
// own name.
std::vector<DevContentFile> DevContentWriter::files(const DevContent& content) {
    return {{"catalogue.json", catalogueJson(content)},
            {"users.json", usersJson(content)},
            {"baseactions.json", baseActionsJson(content)}};
}
