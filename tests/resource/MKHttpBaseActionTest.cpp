#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <filesystem>

#include "ResourceTestFixture.h"
#include "engine/node/Node.h"
#include "src/common/MKSettings.h"
#include "src/net/MKHttpClient.h"
#include "src/resource/DataManager.h"
#include "src/resource/MKHttpBaseAction.h"

namespace {

std::string compactJson(const std::string& text) {
    rapidjson::Document d;
    d.Parse(text.c_str());
    if (d.HasParseError()) return "not json";
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    d.Accept(writer);
    return buffer.GetString();
}

// A list in the server's format; packages as {bacid, md5, reskey}.
struct Listed {
    int bacid;
    std::string md5, reskey;
};
std::string listJson(const std::string& digest, const std::vector<Listed>& packages) {
    std::string json = "{\"code\":0,\"basicactionMd5\":\"" + digest + "\",\"data\":[";
    for (size_t i = 0; i < packages.size(); ++i) {
        if (i) json += ",";
        json += "{\"bacid\":" + std::to_string(packages[i].bacid) + ",\"md5\":\"" + packages[i].md5 +
                "\",\"reskey\":\"" + packages[i].reskey + "\"}";
    }
    return json + "]}";
}

class MKHttpBaseActionTest : public ResourceTestFixture {
protected:
    void SetUp() override {
        ResourceTestFixture::SetUp();
        std::filesystem::create_directories(writable() + "database");
        bootstrap = IDSSingleton<MKHttpBaseAction>::GetInstance();
        bootstrap->setNotifier([this](int result) { notes.push_back(result); });
        MKSettings& settings = MKSettings::current();
        settings.openid = testsupport::kDevAccount.openid;
        settings.cert = testsupport::kDevAccount.cert;
        settings.driverid = testsupport::kDevAccount.driverid;
        testsupport::DevContentFixture::User me;
        me.uid = testsupport::kDevAccount.uid;
        me.openid = testsupport::kDevAccount.openid;
        me.cert = testsupport::kDevAccount.cert;
        content->add(me);
        host = engine::Node::create();
        host->retain();
    }
    void TearDown() override {
        ResourceTestFixture::TearDown();
        bootstrap->setNotifier(nullptr);
        host->release();
    }

    // A base action package "/base/<name>.zip" laid out as the avatar expects.
    void servePackage(const std::string& name) {
        serveZip("/base/" + name + ".zip", ZipBuilder()
                                               .directory(name + "/")
                                               .file(name + "/" + name + ".ExportJson", "{\"name\":\"" + name + "\"}")
                                               .file(name + "/" + name + "0.png", noise(2000, 11))
                                               .file(name + "/" + name + "0.plist", "<plist/>"));
    }
    std::string exportFolder() const { return writable() + "/AnimatonData/exportjson/"; }
    std::string saved() const { return readFile(MKHttpBaseAction::savedListPath()); }
    bool waitForNotes(size_t count) {
        return testsupport::waitUntil([&] { return notes.size() >= count; });
    }
    // Queued API requests are answered in order: once this one is back, so is every earlier one.
    void waitForQueuedReplies() {
        bool back = false;
        IDSSingleton<MKHttpClient>::GetInstance()->getRequest([&back](std::string&) { back = true; },
                                                              bootstrap->requestUrl(), false, true);
        ASSERT_TRUE(testsupport::waitUntil([&] { return back; }));
    }
    size_t packageRequests() {
        size_t count = 0;
        for (const auto& request : server->requests())
            if (request.path.rfind("/comm/base/", 0) == 0) ++count;
        return count;
    }

    MKHttpBaseAction* bootstrap = nullptr;
    engine::Node* host = nullptr;
    std::vector<int> notes;
};

TEST_F(MKHttpBaseActionTest, FirstRunFetchesEveryPackageAndSavesTheList) {
    servePackage("g_1");
    servePackage("g_2");
    content->add(testsupport::DevContentFixture::BaseAction{1, "/base/g_1.zip", ""});
    content->add(testsupport::DevContentFixture::BaseAction{2, "/base/g_2.zip", ""});
    startServer();

    bootstrap->HttpForBaseAction();
    ASSERT_TRUE(waitForNotes(2));
    ASSERT_TRUE(waitForWorkers());
    testsupport::stepFrames(2);

    EXPECT_EQ(notes, (std::vector<int>{1, 1}));
    for (const char* name : {"g_1", "g_2"}) {
        std::string folder = exportFolder() + name + "/";
        EXPECT_EQ(readFile(folder + name + ".ExportJson"), std::string("{\"name\":\"") + name + "\"}");
        EXPECT_TRUE(pathExists(folder + name + "0.plist"));
        EXPECT_FALSE(pathExists(exportFolder() + name + ".zip"));
    }
    // What went on the wire.
    std::vector<std::string> targets;
    for (const auto& request : server->requests())
        if (request.path == "/setting/basicaction.html") targets.push_back(request.target);
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0], std::string("/setting/basicaction.html?appversion=120&os=ios&openid=") +
                              testsupport::kDevAccount.openid + "&cert=" + testsupport::kDevAccount.cert +
                              "&opentype=2&driverid=" + testsupport::kDevAccount.driverid + "&cid=appstore");
    // Saved compactly, in one step.
    std::string list = saved();
    EXPECT_EQ(list, compactJson(list));
    rapidjson::Document d;
    d.Parse(list.c_str());
    ASSERT_TRUE(d.IsObject());
    EXPECT_EQ(d["data"].Size(), 2u);
    EXPECT_FALSE(pathExists(MKHttpBaseAction::savedListPath() + ".tmp"));
    // The jobs left their host once done; the host stays for the process.
    ASSERT_NE(bootstrap->getHostNode(), nullptr);
    EXPECT_EQ(bootstrap->getHostNode()->getChildrenCount(), 0u);
}

TEST_F(MKHttpBaseActionTest, UnchangedListFetchesNothingSavesNothingAndSaysNothing) {
    servePackage("g_1");
    content->add(testsupport::DevContentFixture::BaseAction{1, "/base/g_1.zip", ""});
    startServer();
    bootstrap->HttpForBaseAction();
    ASSERT_TRUE(waitForNotes(1));
    ASSERT_TRUE(waitForWorkers());
    // A marker in the saved file shows whether it is written again.
    std::string list = saved();
    ASSERT_TRUE(writeFile(MKHttpBaseAction::savedListPath(), list + " "));
    notes.clear();
    server->clearRequests();

    bootstrap->HttpForBaseAction();
    waitForQueuedReplies();
    testsupport::stepFrames(2);

    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(packageRequests(), 0u);
    EXPECT_EQ(saved(), list + " ");
}

TEST_F(MKHttpBaseActionTest, ChangedListFetchesTheChangedAndTheNewPackageOnly) {
    for (const char* name : {"a", "b", "c"}) servePackage(name);
    startServer();
    auto p = [](const char* name) { return std::string("/base/") + name + ".zip"; };
    bootstrap->saveJsonData(listJson("D1", {{1, "m1", p("a")}, {2, "m2", p("b")}}));
    ASSERT_TRUE(notes.empty());

    bootstrap->checkJsonData(listJson("D2", {{3, "m3", p("c")}, {1, "m1", p("a")}, {2, "m2x", p("b")}}), host);
    EXPECT_EQ(DataManager::activeWorkers(), 2);
    EXPECT_NE(host->getChildByName("b.zip"), nullptr);
    EXPECT_NE(host->getChildByName("c.zip"), nullptr);
    ASSERT_TRUE(waitForNotes(2));
    ASSERT_TRUE(waitForWorkers());
    testsupport::stepFrames(2);

    EXPECT_EQ(notes, (std::vector<int>{1, 1}));
    EXPECT_EQ(requestsFor("/base/a.zip"), 0u);
    EXPECT_EQ(requestsFor("/base/b.zip"), 1u);
    EXPECT_EQ(requestsFor("/base/c.zip"), 1u);
    EXPECT_TRUE(pathExists(exportFolder() + "c/c.ExportJson"));
    EXPECT_EQ(host->getChildrenCount(), 0u);
    rapidjson::Document d;
    d.Parse(saved().c_str());
    EXPECT_STREQ(d["basicactionMd5"].GetString(), "D2");
}

TEST_F(MKHttpBaseActionTest, InvalidAnswersAndSavedListsNotifyZeroAndChangeNothing) {
    const std::string good = listJson("D9", {{1, "m", "/base/x.zip"}});
    struct Case {
        const char* name;
        std::string savedList;  // "" none
        std::string answer;
        const char* parseLine;  // the whole engine log line; null when nothing is logged
    } cases[] = {
        {"answer not JSON, first run", "", "{\"data\":[", "jsonToData has error : Invalid value."},
        {"answer not JSON", listJson("D1", {}), "not json", "jsonToData has error : Invalid value."},
        {"saved list not JSON", "{broken", good, "jsonToData has error : Missing a name for object member."},
        {"data not an array, first run", "", "{\"basicactionMd5\":\"D9\",\"data\":{}}", nullptr},
        {"data not an array", listJson("D1", {}), "{\"basicactionMd5\":\"D9\",\"data\":7}", nullptr},
        {"no data", listJson("D1", {}), "{\"basicactionMd5\":\"D9\"}", nullptr},
        {"not an object", listJson("D1", {}), "[1,2]", nullptr},
    };
    // The notification comes first, then the complaint.
    size_t linesAtNote = 0;
    bootstrap->setNotifier([&](int result) {
        notes.push_back(result);
        linesAtNote = log.lines().size();
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notes.clear();
        log.clear();
        std::filesystem::remove(MKHttpBaseAction::savedListPath());
        if (!c.savedList.empty()) {
            ASSERT_TRUE(writeFile(MKHttpBaseAction::savedListPath(), c.savedList));
        }

        bootstrap->checkJsonData(c.answer, host);

        EXPECT_EQ(notes, std::vector<int>{0});
        EXPECT_EQ(DataManager::activeWorkers(), 0);
        std::vector<std::string> expectedLines;
        if (c.parseLine) expectedLines.push_back(c.parseLine);
        EXPECT_EQ(shownLines(log), expectedLines);
        EXPECT_EQ(linesAtNote, 0u);
        if (c.savedList.empty()) {
            EXPECT_FALSE(pathExists(MKHttpBaseAction::savedListPath()));
        } else {
            EXPECT_EQ(saved(), c.savedList);
        }
    }
}

TEST_F(MKHttpBaseActionTest, FailedPackageIsFetchedAgainByTheNextRequest) {
    servePackage("ok");
    servePackage("flaky");
    content->add(testsupport::DevContentFixture::BaseAction{1, "/base/ok.zip", ""});
    content->add(testsupport::DevContentFixture::BaseAction{2, "/base/flaky.zip", ""});
    startServer();
    testsupport::DevServerFault fault;
    fault.prefix = "/comm/base/flaky.zip";
    fault.status = 503;
    fault.times = 1;
    ASSERT_TRUE(server->setFault(fault));

    bootstrap->HttpForBaseAction();
    ASSERT_TRUE(waitForNotes(2));
    ASSERT_TRUE(waitForWorkers());
    testsupport::stepFrames(2);
    std::sort(notes.begin(), notes.end());
    EXPECT_EQ(notes, (std::vector<int>{0, 1}));
    EXPECT_FALSE(pathExists(exportFolder() + "flaky/flaky.ExportJson"));
    notes.clear();
    server->clearRequests();

    // The server's list is unchanged, yet the package that failed comes again, and only it.
    bootstrap->HttpForBaseAction();
    ASSERT_TRUE(waitForNotes(1));
    ASSERT_TRUE(waitForWorkers());
    testsupport::stepFrames(2);

    EXPECT_EQ(notes, std::vector<int>{1});
    EXPECT_EQ(requestsFor("/base/flaky.zip"), 1u);
    EXPECT_EQ(requestsFor("/base/ok.zip"), 0u);
    EXPECT_TRUE(pathExists(exportFolder() + "flaky/flaky.ExportJson"));
    // And then the list is current again.
    notes.clear();
    bootstrap->HttpForBaseAction();
    waitForQueuedReplies();
    EXPECT_TRUE(notes.empty());
}

TEST_F(MKHttpBaseActionTest, UnconditionalVariantFetchesEveryPackage) {
    servePackage("u");
    content->add(testsupport::DevContentFixture::BaseAction{1, "/base/u.zip", ""});
    startServer();
    bootstrap->HttpForBaseAction();
    ASSERT_TRUE(waitForNotes(1));
    ASSERT_TRUE(waitForWorkers());
    notes.clear();

    bootstrap->HttpForNoResource();
    ASSERT_TRUE(waitForNotes(1));
    ASSERT_TRUE(waitForWorkers());
    testsupport::stepFrames(2);

    EXPECT_EQ(notes, std::vector<int>{1});
    EXPECT_EQ(requestsFor("/base/u.zip"), 2u);
}

TEST_F(MKHttpBaseActionTest, ListThatCannotBeWrittenIsSkipped) {
    std::filesystem::remove_all(writable() + "database");
    bootstrap->saveJsonData(listJson("D", {}));
    EXPECT_FALSE(pathExists(MKHttpBaseAction::savedListPath()));
    EXPECT_TRUE(notes.empty());
    bootstrap->saveJsonData("{nope");
    EXPECT_EQ(notes, std::vector<int>{0});
}

}  // namespace
