// The reference server, driven over loopback with plain HTTP: what each path answers, how state
// changes, and the injected faults.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "src/net/MD5.h"
#include "src/net/MKBase64.h"
#include "tests/support/DevServer.h"
#include "tests/support/TestSupport.h"

using testsupport::DevContentFixture;
using testsupport::DevServer;
using testsupport::DevServerFault;
using testsupport::kDevAccount;

namespace {

// The result starts with "?" so callers can put it straight after a path and append more
// parameters, each starting with "&". Only openid and cert can be varied through the arguments.
// The rest is fixed to what the server accepts, and the tests that need another value edit the
// string.
std::string commonQuery(const std::string& openid = kDevAccount.openid, const std::string& cert = kDevAccount.cert) {
    return std::string("?appversion=120&os=ios&openid=") + openid + "&cert=" + cert +
           "&opentype=2&driverid=" + kDevAccount.driverid + "&cid=appstore";
}

// Decoded JSON reply of an API path; `encodedReply` says whether it came in the reply codec.
struct Reply {
    int status = 0;
    bool encodedReply = false;
    rapidjson::Document json;
    // 999 stands for a reply that is no JSON object or has no "code", a value that no test
    // expects, so a broken reply can't pass for a real result code. GetInt() needs a whole number,
    // so a "code" of another type is a broken precondition.
    int code() const { return json.IsObject() && json.HasMember("code") ? json["code"].GetInt() : 999; }
};

// One server and one folder serve the whole suite, which saves a start per test. SetUp() resets
// the server before each test, so tests may spend money and change outfits without affecting the
// next one, but nothing in the fixture restores files that a test writes under dir.
class ApiServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The order matters: the folder must exist before the content is written, and the content
        // must be written before the server starts reading it.
        dir = new testsupport::TempDir;
        ASSERT_TRUE(DevContentFixture::standard(dir->path() + "content/").write());
        server = new DevServer(dir->path() + "content/", dir->path() + "state/");
        ASSERT_TRUE(server->running()) << server->error();
    }
    static void TearDownTestSuite() {
        // The server goes first because its content and state folders lie inside dir.
        delete server;
        delete dir;
        server = nullptr;
        dir = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(server->reset()); }

    // The target is put together as path + query + params, so query must bring the "?" and params
    // must be empty or start with "&".
    static std::unique_ptr<Reply> api(const std::string& path, const std::string& params,
                                      const std::string& query = commonQuery()) {
        auto reply = std::make_unique<Reply>();
        std::string body;
        reply->status = server->get(path + query + params, &body);
        reply->json.Parse(body.c_str());
        // Whether the reply was coded is found by trying: a body that parses as JSON was sent
        // plain, and anything else is decoded and parsed again. If the second parse fails too,
        // encodedReply is still true and code() gives 999.
        if (reply->json.HasParseError()) {
            reply->encodedReply = true;
            reply->json.Parse(IDSSingleton<MKBase64>::GetInstance()->decode(body).c_str());
        }
        return reply;
    }

    // The map puts the entries in ascending pid order whatever order the server sends, so tests
    // can compare it directly. The reply must hold "userShows"; use api() for calls that are meant
    // to be refused.
    static std::map<int, int> shown(int uid) {
        std::map<int, int> out;  // pid -> isShow
        auto r = api("/mkShow/getUserShows.html", "&uid=" + std::to_string(uid));
        for (const auto& s : r->json["userShows"].GetArray()) out[s["pid"].GetInt()] = s["isShow"].GetInt();
        return out;
    }

    static const rapidjson::Value& user() {
        // The returned reference points into this document, which has to outlive the call. The
        // next call to user() replaces it, so a reference from an earlier call must not be used
        // after that. Calls to api() and shown() leave it alone.
        static std::unique_ptr<Reply> last;
        last = api("/sync/userinfo.html", "&userid=9032394&uid=9032394");
        return last->json["user"];
    }

    static testsupport::TempDir* dir;
    static DevServer* server;
};

testsupport::TempDir* ApiServerTest::dir = nullptr;
DevServer* ApiServerTest::server = nullptr;

// Returning the full byte count tells libcurl that the chunk was consumed; any other number would
// abort the transfer. Without a callback libcurl would write the reply to standard output.
size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

// A multipart upload like the module's, through libcurl.
long upload(const std::string& url, const std::string& field, const std::string& file) {
    CURL* curl = curl_easy_init();
    curl_mime* mime = curl_mime_init(curl);
    curl_mimepart* part = curl_mime_addpart(mime);
    curl_mime_name(part, field.c_str());
    // libcurl reads the file during the transfer and sends the last part of its path as the file
    // name, which is why the upload test finds "screen.png" in the server's record.
    curl_mime_filedata(part, file.c_str());
    curl_mime_type(part, "image/png");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    // Stays 0 when the transfer itself fails, so a lost connection can't look like an HTTP status.
    // An HTTP error still counts as a completed transfer here, and its status is returned.
    long status = 0;
    if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // The easy handle only refers to the mime data, so this must not be freed before the transfer
    // is over.
    curl_mime_free(mime);
    curl_easy_cleanup(curl);
    return status;
}

}  // namespace

// Every refused case differs from the good query in one piece, so a failure points at the check
// that is missing. Refusals still have HTTP status 200; what marks them is code -1, a "msg" and a
// reply in plain JSON, while the accepted query gets a coded reply.
TEST_F(ApiServerTest, CommonQueryIsChecked) {
    struct Case {
        std::string query;
        bool accepted;
    };
    std::string good = commonQuery();
    // The piece must occur in the good query: find() would otherwise give npos and erase() would
    // throw std::out_of_range. The same holds for replace() in the helper below.
    auto without = [&](const std::string& piece) {
        std::string q = good;
        q.erase(q.find(piece), piece.size());
        return q;
    };
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string q = good;
        q.replace(q.find(from), from.size(), to);
        return q;
    };
    const Case cases[] = {
        {good, true},
        {commonQuery(kDevAccount.openid, std::string(kDevAccount.cert).substr(1) + "x"), false},
        {commonQuery("unknownOpenid0123456789abcde", kDevAccount.cert), false},
        {without("&cert=" + std::string(kDevAccount.cert)), false},
        {replaced("appversion=120", "appversion=121"), false},
        {replaced("os=ios", "os=android"), false},
        {replaced("opentype=2", "opentype=1"), false},
        {without("&cid=appstore"), false},
        {replaced(kDevAccount.driverid, "5e2d0c1b-8a7f-4e3d-9c2b-1a0f9e8d7c6b"), false},
    };
    for (const Case& c : cases) {
        auto r = api("/mkShow/getTypelist.html", "&uid=9032394", c.query);
        EXPECT_EQ(r->status, 200);
        EXPECT_EQ(r->encodedReply, c.accepted) << c.query;
        EXPECT_EQ(r->code(), c.accepted ? 0 : -1) << c.query;
        if (!c.accepted) {
            EXPECT_TRUE(r->json.HasMember("msg")) << c.query;
        }
    }
}

TEST_F(ApiServerTest, CatalogueReplies) {
    auto types = api("/mkShow/getTypelist.html", "&uid=9032394");
    ASSERT_TRUE(types->json["list"].IsArray());
    ASSERT_EQ(types->json["list"].Size(), 10u);
    // The list is checked by position, so the order of the types counts: index 6 has to hold fid
    // 7.
    EXPECT_EQ(types->json["list"][6]["fid"].GetInt(), 7);
    EXPECT_STREQ(types->json["list"][6]["icon"].GetString(), "/icon/type/7.png");
    EXPECT_STREQ(types->json["list"][6]["lightIcon"].GetString(), "/icon/type/7_on.png");

    auto list = api("/mkShow/getlist.html", "");
    ASSERT_TRUE(list->encodedReply);
    EXPECT_STREQ(list->json["iconPath"].GetString(), "icon/dress/");
    EXPECT_STREQ(list->json["resPath"].GetString(), "AnimatonData/skindata/");
    const auto& result = list->json["result"];
    ASSERT_EQ(result.Size(), 7u);
    // The expected digest is computed from the file the fixture wrote, so the test keeps working
    // when the fixture's file contents change.
    std::string file = dir->path() + "content/comm/res/101.zip";
    EXPECT_EQ(result[0]["pid"].GetInt(), 101);
    EXPECT_EQ(result[0]["md5"].GetString(), MD5::fileMd5(file.c_str()));
    // Names travel percent-encoded: "dress 101" arrives as "dress%20101".
    EXPECT_STREQ(result[0]["pname"].GetString(), "dress%20101");
    EXPECT_STREQ(result[0]["resUrl"].GetString(), "/res/101.zip");
    EXPECT_EQ(result[5]["packages"][1]["propid"].GetInt(), 501);

    auto info = api("/mkShow/getShowInfo.html", "&uid=9032394&pid=301");
    EXPECT_EQ(info->json["showInfo"]["fid"].GetInt(), 3);
    EXPECT_EQ(info->json["showInfo"]["coin"].GetInt(), 30);
    EXPECT_EQ(api("/mkShow/getShowInfo.html", "&uid=9032394&pid=77")->code(), -7);

    auto actions = api("/setting/basicaction.html", "");
    ASSERT_EQ(actions->json["data"].Size(), 2u);
    // An MD5 digest written in hex has 32 characters.
    EXPECT_EQ(std::string(actions->json["basicactionMd5"].GetString()).size(), 32u);
    std::string walk = dir->path() + "content/comm/base/walk.zip";
    EXPECT_EQ(actions->json["data"][1]["md5"].GetString(), MD5::fileMd5(walk.c_str()));
    EXPECT_STREQ(actions->json["data"][1]["reskey"].GetString(), "/base/walk.zip");
}

TEST_F(ApiServerTest, RepliesCarryEveryMemberOfTheirShape) {
    // Testing HasMember() first keeps a missing member an ordinary test failure that names it,
    // because reading an absent member with [] trips an assertion inside rapidjson.
    auto has = [](const rapidjson::Value& object, std::initializer_list<const char*> strings,
                  std::initializer_list<const char*> numbers) {
        for (const char* name : strings) EXPECT_TRUE(object.HasMember(name) && object[name].IsString()) << name;
        for (const char* name : numbers) EXPECT_TRUE(object.HasMember(name) && object[name].IsNumber()) << name;
    };
    auto types = api("/mkShow/getTypelist.html", "&uid=9032394");
    for (const auto& t : types->json["list"].GetArray())
        has(t, {"fdesc", "fname", "icon", "iconPath", "lightIcon"}, {"fid", "findex"});
    const auto& seventh = types->json["list"][6];
    // The values 4 for findex, 7 for fid and 6 for the position all differ, so mixing them up
    // would be noticed.
    EXPECT_EQ(seventh["findex"].GetInt(), 4);
    EXPECT_STREQ(seventh["fdesc"].GetString(), "about type 7");
    EXPECT_STREQ(seventh["iconPath"].GetString(), "/icon/type/");

    auto list = api("/mkShow/getlist.html", "");
    for (const auto& d : list->json["result"].GetArray()) {
        has(d, {"pname", "iconUrl", "resUrl", "md5", "pdesc", "saleIcon"},
            {"pid", "diamond", "coin", "lolipop", "discount", "charm", "fid", "forever", "saleType", "vtime"});
        EXPECT_TRUE(d["packages"].IsArray());
    }
    auto sale = api("/mkShow/getShowInfo.html", "&uid=9032394&pid=502");
    EXPECT_STREQ(sale->json["showInfo"]["saleIcon"].GetString(), "/icon/sale/502.png");
    EXPECT_EQ(sale->json["showInfo"]["saleType"].GetInt(), 2);
    EXPECT_DOUBLE_EQ(sale->json["showInfo"]["discount"].GetDouble(), 0.8);
    EXPECT_STREQ(sale->json["showInfo"]["pdesc"].GetString(), "about dress 502");

    const auto& me = user();
    has(me, {}, {"uid", "maxfatigue", "diamond", "gold", "lollipop", "sex", "charm", "showCharm"});
    EXPECT_EQ(me["maxfatigue"].GetInt(), 120);
    EXPECT_EQ(me["charm"].GetInt(), 15);
    EXPECT_EQ(me["showCharm"].GetInt(), 4);
    auto other = api("/sync/userinfo.html", "&userid=42&uid=42");
    EXPECT_EQ(other->json["user"]["maxfatigue"].GetInt(), 100) << "the default";

    // The base-action list's own digest, as the content gives it.
    testsupport::TempDir own;
    // This needs its own folder and server, because the changed digest must be in the content
    // before a server starts and the suite's shared server is already running.
    DevContentFixture content = DevContentFixture::standard(own.path() + "content/");
    content.setBasicactionMd5("0123456789abcdef0123456789abcdef");
    ASSERT_TRUE(content.write());
    DevServer digestServer(own.path() + "content/", own.path() + "state/");
    ASSERT_TRUE(digestServer.running()) << digestServer.error();
    std::string body;
    // api() is tied to the shared server, so the reply is fetched and decoded by hand here.
    ASSERT_EQ(digestServer.get("/setting/basicaction.html" + commonQuery(), &body), 200);
    rapidjson::Document actions;
    actions.Parse(IDSSingleton<MKBase64>::GetInstance()->decode(body).c_str());
    ASSERT_TRUE(actions.IsObject() && actions.HasMember("basicactionMd5"));
    EXPECT_STREQ(actions["basicactionMd5"].GetString(), "0123456789abcdef0123456789abcdef");
}

TEST_F(ApiServerTest, UserReplies) {
    const auto& me = user();
    EXPECT_EQ(me["gold"].GetInt(), 100);
    EXPECT_DOUBLE_EQ(me["diamond"].GetDouble(), 20.5);
    EXPECT_EQ(me["lollipop"].GetInt(), 3);
    EXPECT_EQ(me["sex"].GetInt(), 0);

    // Another user's shows with the own account; a dress with an end time carries it as a date.
    auto other = api("/mkShow/getUserShows.html", "&uid=42");
    const auto& shows = other->json["userShows"];
    ASSERT_EQ(shows.Size(), 2u);
    EXPECT_EQ(shows[1]["pid"].GetInt(), 1001);
    EXPECT_EQ(shows[1]["fid"].GetInt(), 10);
    EXPECT_EQ(shows[1]["isForever"].GetInt(), 0);
    ASSERT_TRUE(shows[1]["etime"].IsObject());
    EXPECT_EQ(shows[1]["etime"]["year"].GetInt(), 123);  // 2023, counted from 1900
    // Milliseconds since 1970, too large for a 32-bit integer and therefore read as a double. The
    // value is 14 November 2023 in UTC, which agrees with the year 123 above.
    EXPECT_DOUBLE_EQ(shows[1]["etime"]["time"].GetDouble(), 1700000000000.0);
    EXPECT_FALSE(shows[0].HasMember("etime"));

    // The two refusals are kept apart: the number 5 gives -4, while text in place of a number
    // gives -3.
    EXPECT_EQ(api("/mkShow/getUserShows.html", "&uid=5")->code(), -4);
    EXPECT_EQ(api("/sync/userinfo.html", "&userid=x&uid=x")->code(), -3);
}

// Each case starts with 100 gold, 20.5 diamonds, 3 lollipops and dress 101. Buying 301 costs 30
// gold and leaves 70. Package 901 costs 40 gold and leaves 60; its members 301 and 501 are added
// without being charged. A purchase is all or nothing: in "301|502" the 30 gold for 301 could be
// paid, yet gold stays at 100 because 502 can't be.
TEST_F(ApiServerTest, BuyingChangesWalletAndOwnedDresses) {
    struct Case {
        const char* params;
        int code;
        int gold;
        double diamond;
        int lollipop;
        // Must be listed in ascending order, because it is compared with the keys of the map from
        // shown().
        std::vector<int> owned;
    };
    const Case cases[] = {
        {"&uid=9032394&showStr=301", 0, 70, 20.5, 3, {101, 301}},
        {"&uid=9032394&showStr=102|501", 0, 100, 15.5, 1, {101, 102, 501}},
        {"&uid=9032394&showStr=901", 0, 60, 20.5, 3, {101, 301, 501, 901}},  // package brings its members
        {"&uid=9032394&showStr=101|-2|-3", 0, 100, 20.5, 3, {101}},          // owned and placeholders cost nothing
        {"&uid=9032394&showStr", 0, 100, 20.5, 3, {101}},
        {"&uid=9032394&showStr=301|502", -6, 100, 20.5, 3, {101}},  // diamonds short: nothing bought
        {"&uid=9032394&showStr=301|999", -7, 100, 20.5, 3, {101}},  // unknown dress: nothing bought
        {"&uid=42&showStr=301", -5, 100, 20.5, 3, {101}},           // not the account's user
        {"&uid=9032394&showStr=3a", -3, 100, 20.5, 3, {101}},
    };
    for (const Case& c : cases) {
        // The expected amounts are counted from the starting wallet, so what an earlier case
        // bought has to be undone first.
        ASSERT_TRUE(server->reset());
        EXPECT_EQ(api("/mkShow/buyShow.html", c.params)->code(), c.code) << c.params;
        // This is the account's own wallet in every case, also when the purchase named uid 42.
        const auto& me = user();
        EXPECT_EQ(me["gold"].GetInt(), c.gold) << c.params;
        EXPECT_DOUBLE_EQ(me["diamond"].GetDouble(), c.diamond) << c.params;
        EXPECT_EQ(me["lollipop"].GetInt(), c.lollipop) << c.params;
        std::vector<int> owned;
        for (const auto& entry : shown(kDevAccount.uid)) owned.push_back(entry.first);
        EXPECT_EQ(owned, c.owned) << c.params;
    }
}

// A bought dress of "forever" 0 is owned without end; any other value ends "vtime" days later.
TEST_F(ApiServerTest, BoughtDressesExpireByTheirTimeLimit) {
    // The server stamps the purchase at a moment the test can't see, so the end time is checked
    // against bounds taken before and after the request.
    const double before = 1000.0 * static_cast<double>(std::time(nullptr));
    ASSERT_EQ(api("/mkShow/buyShow.html", "&uid=9032394&showStr=102|301")->code(), 0);
    // std::time() drops the fraction of a second. A purchase at 10.9 s would read as 10
    // afterwards, so one second is added to keep the upper bound above the real moment.
    const double after = 1000.0 * static_cast<double>(std::time(nullptr) + 1);
    auto shows = api("/mkShow/getUserShows.html", "&uid=9032394");
    // The pointers lead into the document held by shows, so they are valid only while that reply
    // exists and is not changed.
    std::map<int, const rapidjson::Value*> byPid;
    for (const auto& s : shows->json["userShows"].GetArray()) byPid[s["pid"].GetInt()] = &s;
    // Needed before the lookups below: [] on a missing pid would insert a null pointer, which is
    // then dereferenced.
    ASSERT_TRUE(byPid.count(102) && byPid.count(301));
    const rapidjson::Value& limited = *byPid[102];
    EXPECT_EQ(limited["isForever"].GetInt(), 0);
    ASSERT_TRUE(limited.HasMember("etime"));
    // Dress 102 is limited to 7 days, which is 604,800,000 ms.
    const double week = 7 * 86400000.0;
    EXPECT_GE(limited["etime"]["time"].GetDouble(), before + week);
    EXPECT_LE(limited["etime"]["time"].GetDouble(), after + week);
    const rapidjson::Value& kept = *byPid[301];
    EXPECT_EQ(kept["isForever"].GetInt(), 1);
    EXPECT_FALSE(kept.HasMember("etime"));
}

TEST_F(ApiServerTest, SavingWearsOneOwnedDressPerType) {
    ASSERT_EQ(api("/mkShow/buyShow.html", "&uid=9032394&showStr=102|501")->code(), 0);
    // Two hair dresses: the later wins; 301 is not owned and -3 is a placeholder.
    auto saved = api("/mkShow/saveShow.html", "&uid=9032394&showStr=101|102|-3|301|501");
    ASSERT_TRUE(saved->json["userShows"].IsArray());
    // 101 and 102 share a type, so 101 ends at 0 and 102 at 1. 501 is of another type and is worn
    // as well. 301 does not appear at all: saving never adds a dress to the owned ones.
    EXPECT_EQ(shown(kDevAccount.uid), (std::map<int, int>{{101, 0}, {102, 1}, {501, 1}}));

    // The reply is the user-shows list as the next request sees it.
    std::map<int, int> inReply;
    for (const auto& s : saved->json["userShows"].GetArray()) inReply[s["pid"].GetInt()] = s["isShow"].GetInt();
    EXPECT_EQ(inReply, shown(kDevAccount.uid));

    // A list of placeholders only is a valid request that takes everything off. The dresses stay
    // owned, with isShow 0.
    api("/mkShow/saveShow.html", "&uid=9032394&showStr=-1|-2");
    EXPECT_EQ(shown(kDevAccount.uid), (std::map<int, int>{{101, 0}, {102, 0}, {501, 0}}));
    EXPECT_EQ(api("/mkShow/saveShow.html", "&uid=42&showStr=102")->code(), -5);
    EXPECT_EQ(shown(42).at(102), 1);
}

TEST_F(ApiServerTest, ThumbnailCheckAndUpload) {
    const std::string params = "&uid=9032394&sex=0&showStr=0|0|301|0|0";
    EXPECT_EQ(api("/mkShow/getSmallImage.html", params)->code(), -2);

    // The eight bytes of the PNG signature followed by plain text. The server takes this as a
    // picture, so the test needs no image that can really be decoded.
    std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "picture bytes";
    std::string file = dir->path() + "screen.png";
    {
        // Binary mode keeps the line-end bytes of the signature unchanged on every platform.
        FILE* f = fopen(file.c_str(), "wb");
        fwrite(png.data(), 1, png.size(), f);
        fclose(f);
    }
    std::string url = server->baseUrl() + "/mkShow/addSmallImage.html" + commonQuery() + params;
    EXPECT_EQ(upload(url, "files", file), 200);

    // The zeros in "0|0|301|0|0" don't count, so "301" finds the picture stored under the longer
    // list. The sex does count: the same dress with sex=1 further down gives -2.
    auto found = api("/mkShow/getSmallImage.html", "&uid=9032394&sex=0&showStr=301");  // same outfit
    ASSERT_EQ(found->code(), 0);
    std::string stored;
    // The address from the reply is requested as it stands and must return the uploaded bytes
    // exactly.
    EXPECT_EQ(server->get(found->json["url"].GetString(), &stored), 200);
    EXPECT_EQ(stored, png);
    EXPECT_EQ(api("/mkShow/getSmallImage.html", "&uid=9032394&sex=1&showStr=301")->code(), -2);

    auto requests = server->requests();
    ASSERT_FALSE(requests.empty());
    // Starts at the first request so that the pointer is never null. The loop then leaves it on
    // the last POST; if there were none, the check for one uploaded file would fail.
    const auto* post = &requests[0];
    for (const auto& r : requests) {
        if (r.method == "POST") post = &r;
    }
    ASSERT_EQ(post->files.size(), 1u);
    EXPECT_EQ(post->files[0].name, "files");
    EXPECT_EQ(post->files[0].filename, "screen.png");
    EXPECT_EQ(post->files[0].contentType, "image/png");
    EXPECT_EQ(post->files[0].md5, MD5(png).toString());

    // Not a picture, or the wrong field: refused, nothing stored.
    std::string text = dir->path() + "note.png";
    FILE* f = fopen(text.c_str(), "wb");
    fputs("plain text", f);
    fclose(f);
    // A refused upload also answers with 200, and upload() discards the body, so the refusal can
    // only be seen by asking for the thumbnail afterwards. Outfits 5 and 6 are used because 301
    // already has a stored picture, and two separate ones show which upload got through.
    EXPECT_EQ(upload(server->baseUrl() + "/mkShow/addSmallImage.html" + commonQuery() + "&uid=9032394&sex=0&showStr=5",
                     "files", text),
              200);
    EXPECT_EQ(upload(server->baseUrl() + "/mkShow/addSmallImage.html" + commonQuery() + "&uid=9032394&sex=0&showStr=6",
                     "picture", file),
              200);
    EXPECT_EQ(api("/mkShow/getSmallImage.html", "&uid=9032394&sex=0&showStr=5")->code(), -2);
    EXPECT_EQ(api("/mkShow/getSmallImage.html", "&uid=9032394&sex=0&showStr=6")->code(), -2);
}

TEST_F(ApiServerTest, ServesDownloadFilesInsideTheFolderOnly) {
    std::string body;
    EXPECT_EQ(server->get("/comm/icon/dress/301.png", &body), 200);
    EXPECT_EQ(body, "icon of 301");
    // The targets try to leave the folder with plain dots, with percent-encoded dots and by way of
    // a real subfolder. The others are an absent file, the folder itself and a path the server
    // doesn't know.
    for (const char* target : {"/comm/icon/dress/999.png", "/comm/../users.json", "/comm/%2e%2e/users.json",
                               "/comm/icon/../../catalogue.json", "/comm/", "/nothing.html"}) {
        EXPECT_NE(server->get(target, &body), 200) << target;
        // The body is searched as well, so a reply with an error status that still carried account
        // data would fail.
        EXPECT_EQ(body.find("openid"), std::string::npos) << target;
    }
}

TEST_F(ApiServerTest, RecordsTheRawRequestTargets) {
    // The "|" is sent unescaped and must be recorded that way. target keeps the whole query, while
    // path ends before the "?".
    std::string target = "/mkShow/buyShow.html" + commonQuery() + "&uid=9032394&showStr=3|14";
    server->get(target);
    server->get("/comm/res/101.zip");
    auto requests = server->requests();
    // The exact count relies on an empty record at the start, and the reset in SetUp() is all that
    // runs before this test.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, target);
    EXPECT_EQ(requests[0].path, "/mkShow/buyShow.html");
    EXPECT_EQ(requests[1].target, "/comm/res/101.zip");
    ASSERT_TRUE(server->clearRequests());
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(ApiServerTest, HeldRepliesWaitUntilTheFaultsAreCleared) {
    ASSERT_TRUE(server->setFault(DevServerFault::held("/comm/res/")));
    ASSERT_TRUE(server->clearRequests());
    std::atomic<int> status{-1};
    std::string body;
    std::thread asker([&] { status = server->get("/comm/res/301.zip", &body); });
    // Received and held: no answer while the fault stands.
    const bool received = testsupport::waitUntil([&] { return server->requests().size() == 1; }, 30);
    EXPECT_TRUE(received);
    EXPECT_EQ(status.load(), -1);
    const auto released = std::chrono::steady_clock::now();
    ASSERT_TRUE(server->clearFaults());
    asker.join();
    EXPECT_EQ(status.load(), 200);
    EXPECT_EQ(body, "package of 301");
    // Well before the hold's own minute ran out.
    EXPECT_LT(std::chrono::steady_clock::now() - released, std::chrono::seconds(30));
}

TEST_F(ApiServerTest, AFaultOfAQueryHoldsOnlyItsRequestsAndIsReleasedAlone) {
    // Two holds on one prefix told apart by their query, and a plain one elsewhere.
    ASSERT_TRUE(server->setFault(DevServerFault::heldWhere("/comm/res/", "v=1")));
    ASSERT_TRUE(server->setFault(DevServerFault::heldWhere("/comm/res/", "v=2")));
    ASSERT_TRUE(server->setFault(DevServerFault::held("/comm/icon/")));
    ASSERT_TRUE(server->clearRequests());
    EXPECT_EQ(server->get("/comm/res/301.zip?v=3"), 200) << "a query the holds do not name";
    EXPECT_EQ(server->get("/comm/res/301.zip"), 200) << "no query at all";
    std::atomic<int> first{-1}, second{-1}, icon{-1};
    std::thread askFirst([&] { first = server->get("/comm/res/301.zip?a=0&v=1"); });
    std::thread askSecond([&] { second = server->get("/comm/res/301.zip?v=2"); });
    std::thread askIcon([&] { icon = server->get("/comm/icon/dress/101.png"); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return server->requests().size() == 5; }, 30));
    ASSERT_TRUE(server->releaseFault("/comm/res/", "v=1"));
    askFirst.join();
    EXPECT_EQ(first.load(), 200);
    EXPECT_EQ(second.load(), -1) << "the other query's hold stands";
    EXPECT_EQ(icon.load(), -1);
    EXPECT_FALSE(server->releaseFault("/comm/res/", "v=1")) << "released faults are gone";
    EXPECT_EQ(server->get("/comm/res/301.zip?v=1"), 200) << "and hold nothing more";
    ASSERT_TRUE(server->clearFaults());
    askSecond.join();
    askIcon.join();
    EXPECT_EQ(second.load(), 200);
    EXPECT_EQ(icon.load(), 200);
}

TEST_F(ApiServerTest, InjectedFaults) {
    const std::string full = "package of 301";
    std::string body;

    ASSERT_TRUE(server->setFault(DevServerFault::withStatus("/comm/res/", 503, 1)));
    EXPECT_EQ(server->get("/comm/icon/dress/301.png"), 200);  // other prefixes unaffected
    EXPECT_EQ(server->get("/comm/res/301.zip"), 503);
    EXPECT_EQ(server->get("/comm/res/301.zip", &body), 200);  // used up
    EXPECT_EQ(body, full);

    struct Case {
        const char* name;
        DevServerFault fault;
        size_t length;
        bool same;
    };
    auto fault = [](auto set) {
        DevServerFault f;
        f.prefix = "/comm/res/301";
        set(f);
        return f;
    };
    const Case cases[] = {
        {"truncate", fault([](DevServerFault& f) { f.truncate = true; }), full.size() / 2, false},
        {"stall", fault([](DevServerFault& f) { f.stallMs = 200; }), full.size() / 2, false},
        {"corrupt", fault([](DevServerFault& f) { f.corrupt = true; }), full.size(), false},
        {"slow", fault([](DevServerFault& f) { f.slowBytesPerSecond = 70; }), full.size(), true},
        {"delay", fault([](DevServerFault& f) { f.delayMs = 50; }), full.size(), true},
        {"empty body", fault([](DevServerFault& f) { f.replaceBody = true; }), 0, false},
        {"other body", fault([](DevServerFault& f) {
             f.replaceBody = true;
             f.body = "<html>&amp; 50% off</html>";
         }),
         std::string("<html>&amp; 50% off</html>").size(), false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(server->setFault(c.fault));
        body = "unset";
        server->get("/comm/res/301.zip", &body);
        EXPECT_EQ(body.size(), c.length) << c.name;
        if (c.fault.replaceBody) EXPECT_EQ(body, c.fault.body) << c.name;
        EXPECT_EQ(body == full, c.same) << c.name;
        if (!c.same && body.size() == full.size()) {
            EXPECT_NE(MD5(body).toString(), MD5(full).toString()) << c.name;
        }
        ASSERT_TRUE(server->clearFaults());
    }

    DevServerFault wrong;
    wrong.prefix = "/comm/res/101.zip";
    wrong.wrongMd5 = true;
    ASSERT_TRUE(server->setFault(wrong));
    EXPECT_EQ(server->get("/comm/res/101.zip", &body), 200);  // the file itself is served as it is
    auto list = api("/mkShow/getlist.html", "");
    std::string file101 = dir->path() + "content/comm/res/101.zip";
    std::string file102 = dir->path() + "content/comm/res/102.zip";
    EXPECT_NE(list->json["result"][0]["md5"].GetString(), MD5::fileMd5(file101.c_str()));
    EXPECT_EQ(list->json["result"][1]["md5"].GetString(), MD5::fileMd5(file102.c_str()));
}

TEST_F(ApiServerTest, TheControlInterfaceAnswersEachOfItsPathsUnrecordedAndUnfaulted) {
    // Every control path faulted and the record cleared: control calls must escape both.
    DevServerFault everything;
    everything.prefix = "/";
    everything.status = 503;
    ASSERT_TRUE(server->setFault(everything));
    struct Case {
        std::string target;
        int status;
        std::string body;
    };
    const Case cases[] = {
        {"/__control/clear-requests", 200, "ok"},
        {"/__control/requests", 200, "[]"},
        {"/__control/nothing", 404, "unknown control"},
        {"/__control/", 404, "unknown control"},
        {"/__control/fault?status=500", 400, "prefix must start with /"},
        {"/__control/fault?prefix=mkShow&status=500", 400, "prefix must start with /"},
        {"/__control/requests?and=more", 200, "[]"},
        {"/__control/clear-faults", 200, "ok"},
        {"/__control/release-fault?prefix=%2Fcomm%2F", 404, "no such fault"},
        // Past the control interface: an unknown path of the server, recorded.
        {"/__controls/reset", 404, "not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        std::string body;
        EXPECT_EQ(server->get(c.target, &body), c.status);
        EXPECT_EQ(body, c.body);
    }
    const auto recorded = server->requests();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].path, "/__controls/reset");

    // A fault set through it acts, and a reset takes it away with the record.
    ASSERT_EQ(server->get("/__control/fault?prefix=%2Fcomm%2Fres%2F&status=502&times=2"), 200);
    EXPECT_EQ(server->get("/comm/res/301.zip"), 502);
    ASSERT_EQ(server->get("/__control/reset"), 200);
    EXPECT_EQ(server->get("/comm/res/301.zip"), 200);
    EXPECT_EQ(server->requests().size(), 1u) << "only the request after the reset";
}

// Doesn't use the shared fixture because it has to stop and start servers on folders of its own.
TEST(ApiServerStateTest, StateSurvivesARestartAndContentErrorsStopTheStart) {
    testsupport::TempDir dir;
    ASSERT_TRUE(DevContentFixture::standard(dir.path() + "content/").write());
    {
        // The inner block ends this server before the second one starts on the same state folder.
        DevServer first(dir.path() + "content/", dir.path() + "state/");
        ASSERT_TRUE(first.running()) << first.error();
        std::string body;
        // The result isn't checked here; a failed purchase would show below as 100 gold instead of
        // 70.
        first.get("/mkShow/buyShow.html" + commonQuery() + "&uid=9032394&showStr=301", &body);
    }
    DevServer second(dir.path() + "content/", dir.path() + "state/");
    ASSERT_TRUE(second.running()) << second.error();
    std::string body;
    second.get("/sync/userinfo.html" + commonQuery() + "&userid=9032394&uid=9032394", &body);
    rapidjson::Document doc;
    doc.Parse(IDSSingleton<MKBase64>::GetInstance()->decode(body).c_str());
    ASSERT_TRUE(doc.IsObject());
    EXPECT_EQ(doc["user"]["gold"].GetInt(), 70);

    testsupport::TempDir broken;
    FILE* f = fopen((broken.path() + "catalogue.json").c_str(), "w");
    fputs("{not json", f);
    fclose(f);
    // A failed start doesn't throw: the object is still created and reports the failure through
    // running() and error().
    DevServer failing(broken.path());
    EXPECT_FALSE(failing.running());
    EXPECT_NE(failing.error().find("did not start"), std::string::npos);
}

// Many clients at once: every reply is coded on the server's own pool threads, so under the thread
// sanitizer a shared codec or store would show as a race (and end the server).
TEST_F(ApiServerTest, ManyParallelRequestsAllAnswerWhole) {
    const char* paths[] = {"/mkShow/getTypelist.html", "/sync/userinfo.html", "/mkShow/getUserShows.html"};
    constexpr int kThreads = 16, kRequests = 24;
    // Failures are counted instead of asserted, because a fatal assertion inside a worker would
    // leave only that thread's function. A missing reply simply lowers the sum.
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value since the loop goes on changing it while the threads run. The
        // other locals are captured by reference and stay alive until the joins below.
        threads.emplace_back([&, t] {
            // Each thread has its own codec, so the client side shares none and a coding error
            // points to the server.
            MKBase64 codec;
            for (int i = 0; i < kRequests; ++i) {
                std::string body;
                // The parameters cover what all three paths need. (t + i) % 3 starts neighbouring
                // threads on different paths, so different replies are built at the same time;
                // over 24 requests each thread asks for each path 8 times.
                const std::string target =
                    std::string(paths[(t + i) % 3]) + commonQuery() + "&userid=9032394&uid=9032394&page=1";
                if (server->get(target, &body) != 200) continue;
                rapidjson::Document json;
                json.Parse(codec.decode(body).c_str());
                if (!json.HasParseError() && json.IsObject() && json.HasMember("code") && json["code"] == 0) ++good;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    // All 16 * 24 = 384 replies must have arrived, decoded and parsed with code 0.
    EXPECT_EQ(good.load(), kThreads * kRequests);
    // The server is still whole afterwards.
    EXPECT_EQ(api("/mkShow/getTypelist.html", "&uid=9032394")->code(), 0);
}
