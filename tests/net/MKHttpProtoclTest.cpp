#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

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
    ASSERT_TRUE(netServer().reset());
    int answered = 0;
    for (const Case& c : cases) c.send([&answered](std::string&) { ++answered; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return answered == static_cast<int>(std::size(cases)); }, 10.0));

    auto requests = netServer().requests();
    ASSERT_EQ(requests.size(), std::size(cases));
    for (size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].method, "GET");
        EXPECT_EQ(requests[i].target, cases[i].target) << "case " << i;
    }
}

TEST(MKHttpProtoclTest, JsonParse) {
    MKHttpProtocl* p = protocol();
    rapidjson::Document doc;
    {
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
        EXPECT_EQ(shownLines(log), std::vector<std::string>{c.line}) << c.text;
    }
}
