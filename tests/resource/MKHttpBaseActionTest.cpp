/*
 * Drives the base action bootstrap against a local reference server and checks which packages it
 * fetches, what it writes to the saved list and which results it reports. Some tests go through a
 * real list request, others hand an answer straight to the comparison or the saving step. The
 * saved list is the state that carries over from one start to the next: an entry has its "md5"
 * only while the package is whole on disk, and the digest appears only when the list is complete.
 * Downloads run on workers, so tests wait for the notes, then for the workers, then step a few
 * frames before they look at the results.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "engine/base/WeakRef.h"
#include "engine/node/Node.h"
#include "src/common/MKSettings.h"
#include "src/net/MKHttpClient.h"
#include "src/resource/DataManager.h"
#include "src/resource/MKHttpBaseAction.h"
#include "tests/support/ModuleQuiet.h"
#include "tests/support/ResourceTestFixture.h"
#include "tests/support/ServerSettings.h"

namespace {

// Gives the text without white space and with its members in the same order. Text that does not
// parse becomes "not json", so a broken file can't pass a comparison with its own compact form.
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
// Builds the list as text: listJson("D1", {}) gives {"code":0,"basicactionMd5":"D1","data":[]}.
// Nothing is escaped, so the arguments must not contain quotes or backslashes. An empty md5 is
// still written as a member, which is not the same as leaving it out.
std::string listJson(const std::string& digest, const std::vector<Listed>& packages) {
    std::string json = "{\"code\":0,\"basicactionMd5\":\"" + digest + "\",\"data\":[";
    for (size_t i = 0; i < packages.size(); ++i) {
        if (i) json += ",";
        json += "{\"bacid\":" + std::to_string(packages[i].bacid) + ",\"md5\":\"" + packages[i].md5 +
                "\",\"reskey\":\"" + packages[i].reskey + "\"}";
    }
    return json + "]}";
}

// Shared by all the tests here, including those in the second namespace block further down. The
// bootstrap is a singleton, so what a test sets on it has to be undone in TearDown.
class MKHttpBaseActionTest : public ResourceTestFixture {
protected:
    void SetUp() override {
        ResourceTestFixture::SetUp();
        // The saved list can only be written while this folder exists;
        // ListThatCannotBeWrittenIsSkipped removes it to show that.
        std::filesystem::create_directories(writable() + "database");
        bootstrap = IDSSingleton<MKHttpBaseAction>::GetInstance();
        bootstrap->setNotifier([this](int result) { notes.push_back(result); });
        // These credentials end up in the query of the list request, where the first test compares
        // them with kDevAccount.
        testsupport::useDevAccountCredentials();
        content->addDevAccount();
        host = engine::Node::create();
        // Keeps the host alive across the stepped frames, so a test can still look at its children
        // after the downloads ended. Released in TearDown.
        host->retain();
    }
    void TearDown() override {
        ResourceTestFixture::TearDown();
        // The notifier holds a pointer to this fixture and must not remain on the singleton after
        // the test.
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
    // The package's folder as its archive would have left it, for lists saved without fetching.
    void unpacked(const std::string& name) {
        std::filesystem::create_directories(exportFolder() + name);
        ASSERT_TRUE(writeFile(exportFolder() + name + "/" + name + ".ExportJson", "{}"));
    }
    std::string saved() const { return readFile(MKHttpBaseAction::savedListPath()); }
    // Waits for at least this many notes. Tests compare the whole vector afterwards, so that a
    // surplus note is noticed as well.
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
    // The server answers the next request on `prefix` with `status`.
    void failOnce(const std::string& prefix, int status) {
        ASSERT_TRUE(server->setFault(testsupport::DevServerFault::withStatus(prefix, status, 1)));
    }
    // Counts package downloads by the start of their path, so list requests are left out. rfind()
    // with position 0 matches only at the beginning.
    size_t packageRequests() {
        size_t count = 0;
        for (const auto& request : server->requests())
            if (request.path.rfind("/comm/base/", 0) == 0) ++count;
        return count;
    }

    MKHttpBaseAction* bootstrap = nullptr;
    engine::Node* host = nullptr;
    // Results in the order they arrived, 1 for success and 0 for failure. Tests with mixed results
    // sort them first, because parallel downloads may end in either order.
    std::vector<int> notes;
};

TEST_F(MKHttpBaseActionTest, FirstRunFetchesEveryPackageAndSavesTheList) {
    servePackage("g_1");
    servePackage("g_2");
    content->add(testsupport::DevContentFixture::BaseAction{1, "/base/g_1.zip", ""});
    content->add(testsupport::DevContentFixture::BaseAction{2, "/base/g_2.zip", ""});
    startServer();

    bootstrap->HttpForBaseAction();
    // A weak reference, so the test can see the host go without keeping it alive. It is taken
    // straight after the call, while the request is still under way.
    engine::WeakRef<engine::Node> requestHost = bootstrap->getHostNode();
    ASSERT_TRUE(requestHost);
    ASSERT_TRUE(waitForNotes(2));
    ASSERT_TRUE(waitForWorkers());
    testsupport::stepFrames(2);

    EXPECT_EQ(notes, (std::vector<int>{1, 1}));
    for (const char* name : {"g_1", "g_2"}) {
        std::string folder = exportFolder() + name + "/";
        EXPECT_EQ(readFile(folder + name + ".ExportJson"), std::string("{\"name\":\"") + name + "\"}");
        EXPECT_TRUE(pathExists(folder + name + "0.plist"));
        // The archive itself must be gone once it has been unpacked.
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
    // Holds only if the file was already written in compact form, as compactJson() would otherwise
    // change it.
    EXPECT_EQ(list, compactJson(list));
    rapidjson::Document d;
    d.Parse(list.c_str());
    ASSERT_TRUE(d.IsObject());
    EXPECT_EQ(d["data"].Size(), 2u);
    EXPECT_FALSE(pathExists(MKHttpBaseAction::savedListPath() + ".tmp"));
    // The host went once its jobs had ended.
    EXPECT_FALSE(requestHost);
    EXPECT_EQ(bootstrap->getHostNode(), nullptr);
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
    // The added space leaves the JSON valid and its content the same, but a new save would write
    // the compact form and lose it. That shows a rewrite which would be invisible from the content
    // alone.
    ASSERT_TRUE(writeFile(MKHttpBaseAction::savedListPath(), list + " "));
    notes.clear();
    server->clearRequests();

    bootstrap->HttpForBaseAction();
    // Without this wait the checks below could pass simply because the list had not come back yet.
    waitForQueuedReplies();
    testsupport::stepFrames(2);

    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(packageRequests(), 0u);
    EXPECT_EQ(saved(), list + " ");
}

// Packages are matched by "bacid" and not by position. Here 1 keeps "m1" and is skipped, 2 goes
// from "m2" to "m2x" and is fetched, and 3 is new and fetched, although it stands first in the
// answer.
TEST_F(MKHttpBaseActionTest, ChangedListFetchesTheChangedAndTheNewPackageOnly) {
    for (const char* name : {"a", "b", "c"}) servePackage(name);
    startServer();
    auto p = [](const char* name) { return std::string("/base/") + name + ".zip"; };
    // Saves a list directly, as if an earlier start had completed it. A successful save sends no
    // note.
    bootstrap->saveJsonData(listJson("D1", {{1, "m1", p("a")}, {2, "m2", p("b")}}));
    ASSERT_TRUE(notes.empty());
    unpacked("a");
    unpacked("b");

    bootstrap->checkJsonData(listJson("D2", {{3, "m3", p("c")}, {1, "m1", p("a")}, {2, "m2x", p("b")}}), host);
    // The downloads are started within checkJsonData() itself, so they can be counted at once.
    // Each job is a child of the host, named after its archive file.
    EXPECT_EQ(testsupport::downloadJobsBusy(), 2);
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
    // The jobs remove themselves when they are done, while the host stays because the fixture
    // retains it.
    EXPECT_EQ(host->getChildrenCount(), 0u);
    rapidjson::Document d;
    d.Parse(saved().c_str());
    EXPECT_STREQ(d["basicactionMd5"].GetString(), "D2");
}

TEST_F(MKHttpBaseActionTest, InvalidAnswersAndSavedListsNotifyZeroAndChangeNothing) {
    const std::string good = listJson("D9", {{1, "m", "/base/x.zip"}});
    // Each row is run against the saved list it names. The rows with none stand for a first run,
    // where a refused answer must not create the file either.
    struct Case {
        const char* name;
        std::string savedList;  // "" none
        std::string answer;
        const char* parseLine;  // the whole engine log line; null when nothing is logged
    } cases[] = {
        {"answer not JSON, first run", "", "{\"data\":[", "jsonToData has error : Invalid value."},
        {"answer not JSON", listJson("D1", {}), "not json", "jsonToData has error : Invalid value."},
        {"answer nested 300000 deep", listJson("D1", {}), std::string(300000, '['),
         "jsonToData has error : nesting deeper than 512 levels"},
        {"answer empty", listJson("D1", {}), "", "jsonToData has error : The document is empty."},
        // Numbers that overflow to infinity are refused by the reader itself now, so the list
        // never reaches the writer that could not write them back.
        {"answer with an infinite number, first run", "",
         "{\"basicactionMd5\":\"D9\",\"data\":[{\"bacid\":9e308,\"md5\":\"m\",\"reskey\":\"/base/x.zip\"}]}",
         "jsonToData has error : Number too big to be stored in double."},
        {"answer with an infinite number", listJson("D1", {}),
         "{\"basicactionMd5\":\"D9\",\"data\":[{\"bacid\":1,\"md5\":\"m\",\"reskey\":\"/base/"
         "x.zip\",\"size\":-9e308}]}",
         "jsonToData has error : Number too big to be stored in double."},
        {"data not an array, first run", "", "{\"basicactionMd5\":\"D9\",\"data\":{}}", nullptr},
        {"data not an array", listJson("D1", {}), "{\"basicactionMd5\":\"D9\",\"data\":7}", nullptr},
        {"no data", listJson("D1", {}), "{\"basicactionMd5\":\"D9\"}", nullptr},
        {"not an object", listJson("D1", {}), "[1,2]", nullptr},
    };
    // The notification comes first, then the complaint.
    size_t linesAtNote = 0;
    // Replaces the fixture's notifier to record how many log lines existed when the note came. The
    // log is empty at the start of a row, so 0 proves that the note went out before the complaint.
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

        // The answer is handed over directly, so neither network nor base64 plays a part and the
        // note can be checked as soon as the call returns.
        bootstrap->checkJsonData(c.answer, host);

        EXPECT_EQ(notes, std::vector<int>{0});
        EXPECT_EQ(testsupport::downloadJobsBusy(), 0);
        std::vector<std::string> expectedLines;
        if (c.parseLine) expectedLines.push_back(c.parseLine);
        // Compares all lines shown in the log, so an additional message fails the row just as a
        // missing one does.
        EXPECT_EQ(shownLines(log), expectedLines);
        EXPECT_EQ(linesAtNote, 0u);
        // Either way the disk is as it was before: still no file, or the old list byte for byte.
        if (c.savedList.empty()) {
            EXPECT_FALSE(pathExists(MKHttpBaseAction::savedListPath()));
        } else {
            EXPECT_EQ(saved(), c.savedList);
        }
    }
}

// Three starts with the same server list. In the first, one package fails; the second fetches just
// that one; the third finds all complete and stays silent.
TEST_F(MKHttpBaseActionTest, FailedPackageIsFetchedAgainByTheNextRequest) {
    servePackage("ok");
    servePackage("flaky");
    content->add(testsupport::DevContentFixture::BaseAction{1, "/base/ok.zip", ""});
    content->add(testsupport::DevContentFixture::BaseAction{2, "/base/flaky.zip", ""});
    startServer();
    // The last argument limits the fault to one request, so the second start gets the real archive
    // without the fault being cleared.
    ASSERT_TRUE(server->setFault(testsupport::DevServerFault::withStatus("/comm/base/flaky.zip", 503, 1)));

    bootstrap->HttpForBaseAction();
    ASSERT_TRUE(waitForNotes(2));
    ASSERT_TRUE(waitForWorkers());
    testsupport::stepFrames(2);
    // Two downloads run side by side and may finish in either order.
    std::sort(notes.begin(), notes.end());
    EXPECT_EQ(notes, (std::vector<int>{0, 1}));
    EXPECT_FALSE(pathExists(exportFolder() + "flaky/flaky.ExportJson"));
    notes.clear();
    // From here on the request counts belong to the second start alone.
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

// HttpForNoResource() fetches even what is saved and whole on disk. The request log is not cleared
// in between, so the 2 at the end is one download from the first call and one from the second.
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
    // With its folder gone the file can't be created. That is passed over without a note, in
    // contrast to the text below that does not parse, which reports 0.
    std::filesystem::remove_all(writable() + "database");
    bootstrap->saveJsonData(listJson("D", {}));
    EXPECT_FALSE(pathExists(MKHttpBaseAction::savedListPath()));
    EXPECT_TRUE(notes.empty());
    bootstrap->saveJsonData("{nope");
    EXPECT_EQ(notes, std::vector<int>{0});
}

}  // namespace

namespace {

// What the saved list says of each package: "md5" by "bacid" ("-" when it has none), and its
// digest (nullopt when absent).
struct SavedState {
    std::map<int, std::string> md5;
    std::optional<std::string> digest;
};
// Text that is not a JSON object gives an empty state. An object must have a "data" array whose
// elements carry an integer "bacid", as these are read without a check.
SavedState savedState(const std::string& text) {
    SavedState state;
    rapidjson::Document d;
    d.Parse(text.c_str());
    if (d.HasParseError() || !d.IsObject()) return state;
    if (d.HasMember("basicactionMd5") && d["basicactionMd5"].IsString()) state.digest = d["basicactionMd5"].GetString();
    for (const auto& e : d["data"].GetArray())
        state.md5[e["bacid"].GetInt()] = e.HasMember("md5") ? e["md5"].GetString() : "-";
    return state;
}

// A damaged saved file must not stop a good answer from being used. The same server and package
// serve all rows, so from the second row on the folder is already on disk, and the package is
// still fetched because no readable list vouches for it.
TEST_F(MKHttpBaseActionTest, UnusableSavedListIsLoggedAndTakenAsAbsent) {
    servePackage("s");
    startServer();
    // Two of the damaged files below contain this same digest, "D5". They must not be taken as
    // unchanged on the strength of it, since their package data can't be read.
    const std::string answer = listJson("D5", {{1, "m1", "/base/s.zip"}});
    struct Case {
        const char* name;
        std::string savedList;
        const char* line;
    } cases[] = {
        {"not JSON", "{broken", "jsonToData has error : Missing a name for object member."},
        {"nested 300000 deep", std::string(300000, '['), "jsonToData has error : nesting deeper than 512 levels"},
        {"cut short at an infinite number",
         "{\"code\":0,\"basicactionMd5\":\"D5\",\"data\":[{\"bacid\":", "jsonToData has error : Invalid value."},
        {"data not an array", "{\"basicactionMd5\":\"D5\",\"data\":3}",
         "saved base action list has no data array; every package is fetched"},
        {"not an object", "[]", "saved base action list has no data array; every package is fetched"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notes.clear();
        log.clear();
        server->clearRequests();
        ASSERT_TRUE(writeFile(MKHttpBaseAction::savedListPath(), c.savedList));

        bootstrap->checkJsonData(answer, host);
        ASSERT_TRUE(waitForNotes(1));
        ASSERT_TRUE(waitForWorkers());
        testsupport::stepFrames(2);

        EXPECT_EQ(countShown(log, c.line), 1u);
        EXPECT_EQ(notes, std::vector<int>{1});
        EXPECT_EQ(requestsFor("/base/s.zip"), 1u);
        EXPECT_EQ(saved(), compactJson(answer));
        // And the next start is a normal one again.
        notes.clear();
        // The file written just now is valid, so the same answer counts as unchanged. That is
        // decided within the call, and the checks need no waiting.
        bootstrap->checkJsonData(answer, host);
        EXPECT_TRUE(notes.empty());
        EXPECT_EQ(testsupport::downloadJobsBusy(), 0);
    }
}

// Follows one saved list through three starts. An entry may carry an "md5" only if that version
// lies whole on disk, so a start cut off halfway can't leave a claim that is not true.
TEST_F(MKHttpBaseActionTest, SavedListClaimsOnlyPackagesThatAreWholeOnDisk) {
    for (const char* name : {"a", "b", "c", "d"}) servePackage(name);
    startServer();
    auto p = [](const char* name) { return std::string("/base/") + name + ".zip"; };
    // Without a count the fault stays until clearFaults(), so "b" fails in the second start as
    // well.
    auto failing = [this](const char* path) {
        ASSERT_TRUE(server->setFault(testsupport::DevServerFault::withStatus(path, 500)));
    };
    failing("/comm/base/b.zip");

    // First run: "b" fails, so it has no "md5" and the list no digest.
    const std::string first = listJson("D1", {{1, "m1", p("a")}, {2, "m2", p("b")}, {4, "m4", p("d")}});
    bootstrap->checkJsonData(first, host);
    // While the downloads run, nothing is claimed.
    SavedState during = savedState(saved());
    EXPECT_EQ(during.md5, (std::map<int, std::string>{{1, "-"}, {2, "-"}, {4, "-"}}));
    EXPECT_FALSE(during.digest);
    ASSERT_TRUE(waitForNotes(3));
    ASSERT_TRUE(waitForWorkers());
    testsupport::stepFrames(2);
    SavedState after = savedState(saved());
    // "a" and "d" arrived and got their "md5" back, "b" did not. One missing package is enough to
    // keep the digest out, which stops the next identical answer from being skipped.
    EXPECT_EQ(after.md5, (std::map<int, std::string>{{1, "m1"}, {2, "-"}, {4, "m4"}}));
    EXPECT_FALSE(after.digest);

    // The same list again is not taken as unchanged. Changed "a" arrives; changed "d" fails in
    // its transfer, so its previous version (untouched) keeps its "md5" once the job ended.
    failing("/comm/base/d.zip");
    notes.clear();
    server->clearRequests();
    // Against the saved state, 1 has a new version, 2 never arrived, 3 is new and 4 has a new
    // version that will fail. So all four are due, and each one gives a note.
    const std::string second =
        listJson("D2", {{1, "m1x", p("a")}, {2, "m2", p("b")}, {3, "m3", p("c")}, {4, "m4x", p("d")}});
    bootstrap->checkJsonData(second, host);
    EXPECT_EQ(savedState(saved()).md5, (std::map<int, std::string>{{1, "-"}, {2, "-"}, {3, "-"}, {4, "-"}}));
    ASSERT_TRUE(waitForNotes(4));
    ASSERT_TRUE(waitForWorkers());
    testsupport::stepFrames(2);
    std::sort(notes.begin(), notes.end());
    // The zeros are "b" and "d", the ones "a" and "c". Sorted because the order of arrival is
    // open.
    EXPECT_EQ(notes, (std::vector<int>{0, 0, 1, 1}));
    after = savedState(saved());
    // Package 4 keeps "m4", not "m4x": the failed transfer left the older version whole on disk,
    // and the entry says which version is there. It still differs from the answer, so 4 is fetched
    // next time.
    EXPECT_EQ(after.md5, (std::map<int, std::string>{{1, "m1x"}, {2, "-"}, {3, "m3"}, {4, "m4"}}));
    EXPECT_FALSE(after.digest);

    // Once the server works, the next start completes the list, digest and all.
    ASSERT_TRUE(server->clearFaults());
    notes.clear();
    server->clearRequests();
    bootstrap->checkJsonData(second, host);
    // Only two notes are due, for "b" and "d"; "a" and "c" already match the second list.
    ASSERT_TRUE(waitForNotes(2));
    ASSERT_TRUE(waitForWorkers());
    testsupport::stepFrames(2);
    EXPECT_EQ(notes, (std::vector<int>{1, 1}));
    EXPECT_EQ(requestsFor("/base/b.zip"), 1u);
    EXPECT_EQ(requestsFor("/base/d.zip"), 1u);
    EXPECT_EQ(packageRequests(), 2u);
    // With the last package in place the file holds the complete answer again, including the
    // digest "D2".
    EXPECT_EQ(saved(), compactJson(second));
    EXPECT_TRUE(pathExists(exportFolder() + "b/b.ExportJson"));
}

// Covers both ways to get no list: an error status from the server and no connection at all. Each
// gives a single 0 and leaves no file, whichever of the two requests was used.
TEST_F(MKHttpBaseActionTest, FailedListRequestNotifiesZero) {
    startServer();
    ASSERT_TRUE(server->setFault(testsupport::DevServerFault::withStatus("/setting/basicaction.html", 500, 1)));

    bootstrap->HttpForBaseAction();
    ASSERT_TRUE(waitForNotes(1));
    EXPECT_EQ(notes, std::vector<int>{0});
    EXPECT_FALSE(pathExists(MKHttpBaseAction::savedListPath()));

    // No server at all.
    notes.clear();
    MKSettings::current().apiBaseUrl = "http://127.0.0.1:1";
    bootstrap->HttpForNoResource();
    ASSERT_TRUE(waitForNotes(1));
    EXPECT_EQ(notes, std::vector<int>{0});
    EXPECT_FALSE(pathExists(MKHttpBaseAction::savedListPath()));
}

// An element without a usable identifier can't be compared, so it must neither start a download
// nor keep the rest of the list from being accepted.
TEST_F(MKHttpBaseActionTest, IdentifiersOutsideTheIntegerRangeCountAsAbsent) {
    servePackage("k");
    startServer();
    bootstrap->saveJsonData(listJson("D1", {{1, "m1", "/base/k.zip"}}));
    unpacked("k");
    // Not integers of int's range: the elements are skipped by the comparison, once logged.
    const std::string answer =
        "{\"basicactionMd5\":\"D2\",\"data\":[{\"bacid\":1,\"md5\":\"m1\",\"reskey\":\"/base/k.zip\"},"
        "{\"bacid\":3000000000,\"md5\":\"x\",\"reskey\":\"/base/k.zip\"},{\"bacid\":1.5,\"md5\":\"x\",\"reskey\":"
        "\"/base/k.zip\"},{\"bacid\":-1e300,\"md5\":\"x\",\"reskey\":\"/base/k.zip\"}]}";
    bootstrap->checkJsonData(answer, host);
    testsupport::stepFrames(2);
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(testsupport::downloadJobsBusy(), 0);
    EXPECT_EQ(countShown(log, "base action list: 3 bacid values out of range, taken as absent"), 1u);
    // The list is saved as the server sent it, with the three skipped elements still in it.
    EXPECT_EQ(saved(), compactJson(answer));

    MKHttpBaseAction::List list;
    // parseList() returns an error object that tests false on success. The cap of 1 << 20 is
    // 1048576, well above the size of this answer.
    ASSERT_FALSE(MKHttpBaseAction::parseList(answer, list, 1 << 20));
    ASSERT_EQ(list.packages.size(), 4u);
    EXPECT_EQ(list.packages[0].bacid, std::optional<int>(1));
    // Skipped elements keep their place in the parsed list, without an identifier, and are counted
    // in refusedIds.
    for (size_t i = 1; i < 4; ++i) EXPECT_FALSE(list.packages[i].bacid) << i;
    EXPECT_EQ(list.refusedIds, 3u);
    // Over the size cap: refused before parsing.
    EXPECT_EQ(MKHttpBaseAction::parseList(answer, list, 10).kind, engine::JsonReader::Error::Kind::TooLarge);
}

TEST_F(MKHttpBaseActionTest, OneJobPerArchiveWhenAnswersOverlap) {
    servePackage("o");
    startServer();
    // The delay keeps the first download running while further answers arrive. It is not limited
    // to one request, so it also holds for the second half of the test.
    ASSERT_TRUE(server->setFault(testsupport::DevServerFault::delayed("/comm/base/o.zip", 300)));
    const std::string answer = listJson("D1", {{1, "m1", "/base/o.zip"}});
    // A second answer arrives while the first one's download runs.
    bootstrap->checkJsonData(answer, host);
    // The same version is already on its way, so this call adds no job, and both answers together
    // lead to one request and one note.
    bootstrap->checkJsonData(answer, host);
    EXPECT_EQ(testsupport::downloadJobsBusy(), 1);
    ASSERT_TRUE(waitForNotes(1));
    ASSERT_TRUE(waitForWorkers());
    testsupport::stepFrames(2);
    EXPECT_EQ(notes, std::vector<int>{1});
    EXPECT_EQ(requestsFor("/base/o.zip"), 1u);
    EXPECT_EQ(saved(), compactJson(answer));

    // A newer version of the archive waits for the running job, then is fetched.
    notes.clear();
    server->clearRequests();
    // The saved entry is "m1", so the "m9" answer starts a download at once. "m2" then arrives for
    // the same archive and has to wait, which is why one job is busy but two notes and two
    // requests follow.
    const std::string newer = listJson("D2", {{1, "m2", "/base/o.zip"}});
    bootstrap->checkJsonData(listJson("D3", {{1, "m9", "/base/o.zip"}}), host);
    bootstrap->checkJsonData(newer, host);
    EXPECT_EQ(testsupport::downloadJobsBusy(), 1);
    ASSERT_TRUE(waitForNotes(2));
    ASSERT_TRUE(waitForWorkers());
    testsupport::stepFrames(2);
    EXPECT_EQ(notes, (std::vector<int>{1, 1}));
    EXPECT_EQ(requestsFor("/base/o.zip"), 2u);
    // The last answer wins: the file holds "D2" and "m2", not the "m9" version fetched just before
    // it.
    EXPECT_EQ(saved(), compactJson(newer));
}

// A current "md5" in the saved list is not enough by itself; the folder is looked at on each
// start. The server's list never changes here, so any download comes from the state of the disk.
TEST_F(MKHttpBaseActionTest, PackageGoneFromTheDiskIsFetchedAgainAtTheNextStart) {
    for (const char* name : {"m", "n"}) servePackage(name);
    content->add(testsupport::DevContentFixture::BaseAction{1, "/base/m.zip", ""});
    content->add(testsupport::DevContentFixture::BaseAction{2, "/base/n.zip", ""});
    startServer();
    bootstrap->HttpForBaseAction();
    ASSERT_TRUE(waitForNotes(2));
    ASSERT_TRUE(waitForWorkers());
    testsupport::stepFrames(2);
    // The complete list after the first start. Each row has to end with exactly this text, which
    // also leaves the disk whole for the next row.
    const std::string list = saved();

    const struct {
        const char* name;
        // Run just before the start under test. An emptied folder is tried as well as a removed
        // one, because the mere existence of a folder must not count as a package.
        std::function<void()> damage;  // between two starts
        std::vector<std::string> fetched;
    } cases[] = {
        {"every folder whole", [] {}, {}},
        {"a folder removed", [&] { std::filesystem::remove_all(exportFolder() + "n"); }, {"n"}},
        {"a folder emptied",
         [&] {
             for (const auto& entry : std::filesystem::directory_iterator(exportFolder() + "m"))
                 std::filesystem::remove_all(entry.path());
         },
         {"m"}},
        {"both removed",
         [&] {
             std::filesystem::remove_all(exportFolder() + "m");
             std::filesystem::remove_all(exportFolder() + "n");
         },
         {"m", "n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.damage();
        notes.clear();
        log.clear();
        ASSERT_TRUE(server->clearRequests());
        bootstrap->HttpForBaseAction();
        // The list must be back first, as only then are the downloads started that
        // waitForWorkers() waits for.
        waitForQueuedReplies();
        ASSERT_TRUE(waitForWorkers());
        // The result is not looked at, because the comparison of the notes below reports a
        // shortfall. With nothing to fetch the condition holds at once.
        testsupport::waitUntil([&] { return notes.size() >= c.fetched.size(); });
        testsupport::stepFrames(2);
        // A vector of as many ones as there are packages to fetch, and empty for the undamaged
        // row.
        EXPECT_EQ(notes, std::vector<int>(c.fetched.size(), 1));
        EXPECT_EQ(packageRequests(), c.fetched.size());
        for (const std::string& name : c.fetched) {
            EXPECT_EQ(requestsFor("/base/" + name + ".zip"), 1u) << name;
            EXPECT_EQ(countShown(log, "base action package /base/" + name + ".zip is missing on disk; fetched again"),
                      1u);
        }
        for (const char* name : {"m", "n"})
            EXPECT_EQ(readFile(exportFolder() + name + "/" + name + ".ExportJson"),
                      std::string("{\"name\":\"") + name + "\"}");
        // Whole again, the saved list is as before.
        EXPECT_EQ(saved(), list);
    }
}

// Checks the lifetime of the nodes that carry a request and its downloads. Live object counts are
// compared with a value from before the first host, so a host or job left behind shows up as a
// difference.
TEST_F(MKHttpBaseActionTest, HostsGoWhenTheirRequestFailsTheirJobsEndAndAtTheReset) {
    servePackage("g_1");
    content->add(testsupport::DevContentFixture::BaseAction{1, "/base/g_1.zip", ""});
    startServer();
    const long before = engine::Ref::liveCount();

    failOnce("/setting/basicaction.html", 500);
    bootstrap->HttpForBaseAction();
    engine::WeakRef<engine::Node> failedHost = bootstrap->getHostNode();
    ASSERT_TRUE(failedHost);
    ASSERT_TRUE(waitForNotes(1));
    EXPECT_EQ(notes, std::vector<int>{0});
    // The host of a failed list request is gone by the time the note is seen; no download was ever
    // attached to it.
    EXPECT_FALSE(failedHost);

    // A download started without a host runs under the bootstrap's own, which goes after it.
    bootstrap->checkJsonData(listJson("D1", {{1, "m1", "/base/g_1.zip"}}), nullptr);
    ASSERT_TRUE(waitForNotes(2));
    ASSERT_TRUE(waitForWorkers());
    testsupport::stepFrames(2);
    EXPECT_EQ(notes, (std::vector<int>{0, 1}));
    EXPECT_EQ(engine::Ref::liveCount(), before);

    // A download still running when the singleton is reset: its host and job go with it.
    std::filesystem::remove(MKHttpBaseAction::savedListPath());
    ASSERT_TRUE(server->setFault(testsupport::DevServerFault::delayed("/comm/base/", 300)));
    bootstrap->HttpForBaseAction();
    engine::WeakRef<engine::Node> runningHost = bootstrap->getHostNode();
    // One child on the host means that the list has arrived and its download job has been
    // attached. The delay set above keeps the job there.
    ASSERT_TRUE(testsupport::waitUntil([&] { return runningHost && runningHost->getChildrenCount() == 1; }));
    IDSSingleton<MKHttpBaseAction>::ResetForTests();
    // References held by the autorelease pool have to be dropped first, or the host and job could
    // still count as alive.
    engine::AutoreleasePool::getInstance()->clear();
    EXPECT_FALSE(runningHost);
    EXPECT_EQ(engine::Ref::liveCount(), before);
    // The reset destroyed the object the old pointer referred to, and TearDown still calls
    // setNotifier() through this member.
    bootstrap = IDSSingleton<MKHttpBaseAction>::GetInstance();
}

}  // namespace
