/*
 * Checks the request catalogue against the shared reference server: the query and paths it builds,
 * the id list parameter, the target each request puts on the wire, and the JSON replies it accepts
 * or refuses. The tests get the singleton through protocol(), which configures the server's
 * address and account before the catalogue is first asked for. The wire test compares what the
 * server recorded, while the JSON tests compare the captured log lines and the state of the
 * caller's document.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "src/common/MKSettings.h"
#include "src/net/MKHttpProtocl.h"
#include "tests/net/NetServer.h"
#include "tests/support/LogLines.h"
#include "tests/support/TestSupport.h"

using testsupport::kDevAccount;

namespace {
MKHttpProtocl* protocol() {
    netServer();  // settings first: the catalogue reads them once
    return IDSSingleton<MKHttpProtocl>::GetInstance();
}
}  // namespace

TEST(MKHttpProtoclTest, CommonQueryAndPathTable) {
    MKHttpProtocl* p = protocol();
    EXPECT_EQ(p->getBaseUrl(), netServer().baseUrl());
    EXPECT_EQ(p->getCommonQuery(), expectedCommonQuery());
    struct Case {
        const char* name;
        const char* path;
    };
    // Two paths appear under two names each: SmallImage with DownLoadPng, and AddSmallImage with
    // UpLoadPng. A name the table lacks gives an empty string.
    const Case cases[] = {
        {"Typelist", "/mkShow/getTypelist.html"},
        {"DressList", "/mkShow/getlist.html"},
        {"BuyShow", "/mkShow/buyShow.html"},
        {"SaveShow", "/mkShow/saveShow.html"},
        {"UserShows", "/mkShow/getUserShows.html"},
        {"SmallImage", "/mkShow/getSmallImage.html"},
        {"AddSmallImage", "/mkShow/addSmallImage.html"},
        {"UserInfo", "/sync/userinfo.html"},
        {"ShowInfo", "/mkShow/getShowInfo.html"},
        {"DownLoadPng", "/mkShow/getSmallImage.html"},
        {"UpLoadPng", "/mkShow/addSmallImage.html"},
        {"Nothing", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(p->getPath(c.name), c.path) << c.name;
}

TEST(MKHttpProtoclTest, IdListParameter) {
    struct Case {
        std::vector<int> ids;
        const char* text;
    };
    // An empty list keeps the key but drops the equals sign. Zero and negative ids are written
    // like any other.
    const Case cases[] = {
        {{11, 12, 13}, "&showStr=11|12|13"},
        {{7}, "&showStr=7"},
        {{}, "&showStr"},
        {{-1, 0, 120}, "&showStr=-1|0|120"},
    };
    for (const Case& c : cases) EXPECT_EQ(protocol()->getStringInVector(c.ids), c.text);
}

// What each request puts on the wire, as the server received it.
TEST(MKHttpProtoclTest, RequestTargetsOnTheWire) {
    using Callback = MKHttpProtocl::Callback;
    struct Case {
        std::function<void(Callback)> send;
        std::string target;
    };
    MKHttpProtocl* p = protocol();
    const std::string q = expectedCommonQuery();
    // The four numbers given to requestDressList do not appear in its expected target, which is
    // the same as that of requestAllDressData.
    const Case cases[] = {
        {[=](Callback c) { p->requestUserInfo(c, 42); }, "/sync/userinfo.html" + q + "&userid=42&uid=42"},
        {[=](Callback c) { p->requestDressList(c, 7, 2, 5, 12); }, "/mkShow/getlist.html" + q},
        {[=](Callback c) { p->requestAllDressData(c); }, "/mkShow/getlist.html" + q},
        {[=](Callback c) {
             p->requestBuyShow(c, 5, {3, 14});
         },
         "/mkShow/buyShow.html" + q + "&uid=5&showStr=3|14"},
        {[=](Callback c) { p->requestBuyShow(c, 5, {}); }, "/mkShow/buyShow.html" + q + "&uid=5&showStr"},
        {[=](Callback c) {
             p->requestSaveShow(c, 9032394, {-1, -2, 120, -4});
         },
         "/mkShow/saveShow.html" + q + "&uid=9032394&showStr=-1|-2|120|-4"},
        {[=](Callback c) { p->requestShowInfo(c, -3, -40); }, "/mkShow/getShowInfo.html" + q + "&uid=-3&pid=-40"},
        {[=](Callback c) { p->requestTypelist(c, 9032394); }, "/mkShow/getTypelist.html" + q + "&uid=9032394"},
        {[=](Callback c) { p->requestUserShows(c, -8); }, "/mkShow/getUserShows.html" + q + "&uid=-8"},
        {[=](Callback c) {
             p->requestDownLoad(c, 9032394, 1, {0, 5});
         },
         "/mkShow/getSmallImage.html" + q + "&uid=9032394&sex=1&showStr=0|5"},
    };
    // The recorded requests are later compared by count and index, so nothing from an earlier test
    // may remain.
    ASSERT_TRUE(netServer().reset());
    int answered = 0;
    // All ten requests go out without waiting in between. The callback counts a reply whatever its
    // text, and the counter is a local, so the test waits for the answers before going on.
    for (const Case& c : cases) c.send([&answered](std::string&) { ++answered; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return answered == static_cast<int>(std::size(cases)); }, 10.0));

    auto requests = netServer().requests();
    ASSERT_EQ(requests.size(), std::size(cases));
    // Matching by index also requires the requests to arrive in the order they were sent.
    for (size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].method, "GET");
        EXPECT_EQ(requests[i].target, cases[i].target) << "case " << i;
    }
}

TEST(MKHttpProtoclTest, JsonParse) {
    MKHttpProtocl* p = protocol();
    rapidjson::Document doc;
    {
        // The inner block ends this capture before the loop below opens its own.
        testsupport::LogCapture log;
        EXPECT_TRUE(p->jsonParse("{\"code\":-2}", doc));
        EXPECT_EQ(doc["code"].GetInt(), -2);
        EXPECT_TRUE(log.lines().empty());
    }
    struct Case {
        const char* text;
        const char* line;  // the whole engine log line, its newline included
    } cases[] = {
        {"{\"code\":", "GetParseError Invalid value.\n"},
        {"", "GetParseError The document is empty.\n"},
        {"{code:1}", "GetParseError Missing a name for object member.\n"},
    };
    for (const Case& c : cases) {
        testsupport::LogCapture log;
        EXPECT_FALSE(p->jsonParse(c.text, doc)) << c.text;
        // Comparing with a one-element list fails on a missing line and on an extra one.
        EXPECT_EQ(shownLines(log), std::vector<std::string>{c.line}) << c.text;
    }
}

// Hostile replies: each is refused with its line, and the caller's document keeps what the
// previous reply gave it.
TEST(MKHttpProtoclTest, JsonParseRefusesHostileReplies) {
    MKHttpProtocl* p = protocol();
    MKSettings& settings = MKSettings::current();
    const long long savedCap = settings.maxJsonBytes;
    struct Case {
        const char* what;
        std::string text;
        const char* line;
        // The default of 8 MiB is 8,388,608 bytes, so the 300,000 brackets pass the size check and
        // are refused for their depth.
        long long cap = 8LL << 20;
    } cases[] = {
        // 300,000 open brackets once overflowed the stack of the recursive parse.
        {"deep nesting", std::string(300000, '['), "GetParseError nesting deeper than 512 levels\n"},
        {"deep objects",
         [] {
             std::string t;
             for (int i = 0; i < 1000; ++i) t += "{\"a\":";
             return t + "1" + std::string(1000, '}');
         }(),
         "GetParseError nesting deeper than 512 levels\n"},
        {"over the size cap", "{\"data\":\"" + std::string(5000, 'x') + "\"}",
         "GetParseError text of 5011 bytes exceeds the limit of 4096 bytes\n", 4096},
        {"invalid UTF-8", "{\"name\":\"\xff\xfe\"}", "GetParseError Invalid encoding in string.\n"},
    };
    for (const Case& c : cases) {
        rapidjson::Document doc;
        // From the second case on, this text is parsed under the cap the case before left behind;
        // its 10 bytes fit even the 4096 limit.
        ASSERT_TRUE(p->jsonParse("{\"code\":7}", doc));
        // In the size case, 9 bytes open the object, 5000 fill the string and 2 close it: 5011
        // bytes against 4096.
        settings.maxJsonBytes = c.cap;
        testsupport::LogCapture log;
        EXPECT_FALSE(p->jsonParse(c.text, doc)) << c.what;
        EXPECT_EQ(shownLines(log), std::vector<std::string>{c.line}) << c.what;
        ASSERT_TRUE(doc.IsObject()) << c.what;
        EXPECT_EQ(doc["code"].GetInt(), 7) << c.what;
    }
    // The settings object is shared by the whole binary, so the cap is put back for later tests.
    settings.maxJsonBytes = savedCap;
    // Nesting at the limit is still a reply.
    rapidjson::Document doc;
    EXPECT_TRUE(p->jsonParse(std::string(512, '[') + std::string(512, ']'), doc));
}
