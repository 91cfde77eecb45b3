// A record database file that is no usable database is kept aside and replaced by a fresh one on
// the same start; one that only cannot be opened (no permission) keeps failing as before.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <optional>

#include "engine/base/FileUtils.h"
#include "engine/node/Node.h"
#include "src/resource/DataBase.h"
#include "src/resource/PngDataBase.h"
#include "src/resource/ResourceTable.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ResourceTestFixture.h"

namespace {

namespace fs = std::filesystem;

// Makes a real SQLite file at `path` by running `sql`.
bool makeDatabase(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
              sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// The database folder's entries kept aside ("SkinDataBase.db.broken-<time>").
std::vector<std::string> keptAside(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("SkinDataBase.db.broken-", 0) == 0 && name.find("-wal") == std::string::npos &&
            name.find("-shm") == std::string::npos)
            found.push_back(entry.path().string());
    }
    return found;
}

void closeStores() {
    for (ResourceTable* store : {static_cast<ResourceTable*>(DataBase::GetInstance()),
                                 static_cast<ResourceTable*>(PngDataBase::GetInstance())}) {
        store->commitPendingWrites();
        store->closeDataBase();
    }
}

class RecordHealTest : public ResourceTestFixture {
protected:
    void SetUp() override {
        ResourceTestFixture::SetUp();
        closeStores();
        fs::create_directories(writable() + "database");
        host = engine::Node::create();
        host->retain();
    }
    void TearDown() override {
        ResourceTestFixture::TearDown();
        host->release();
        closeStores();
    }
    std::string folder() const { return writable() + "/database"; }
    // A package "<key>.zip" whose entries lie under "<key>/"; answers its digest.
    std::string servePackage(const std::string& key) {
        return serveZip("/res/" + key + ".zip", ZipBuilder().directory(key + "/").file(key + "/skin.xml", "<skin/>"));
    }
    // Announces and asks for the package; the answer once it came ("" for none).
    std::optional<std::string> fetch(ResourceTable* store, const std::string& key, const std::string& md5,
                                     const std::string& path) {
        auto answer = std::make_shared<std::optional<std::string>>();
        store->insertData(key, md5, url(path));
        store->downLoadRes(
            key, [answer](std::string text) { *answer = text; }, host);
        testsupport::waitUntil([&] { return answer->has_value(); });
        return *answer;
    }

    engine::Node* host = nullptr;
};

TEST_F(RecordHealTest, BrokenFilesAreKeptAsideAndDownloadsWorkOnTheSameStart) {
    // The first 100 bytes of a real database: its header, announcing pages that are not there.
    const std::string real = contentDir.path() + "real.db";
    ASSERT_TRUE(makeDatabase(real, "CREATE TABLE t (a); INSERT INTO t VALUES (1);"));
    const std::string header = readFile(real).substr(0, 100);
    ASSERT_EQ(header.rfind("SQLite format 3", 0), 0u);
    // A good header and schema, and a page of the records overwritten.
    const std::string full = contentDir.path() + "full.db";
    std::string rows =
        "CREATE TABLE AnimationData (ID TEXT NOT NULL UNIQUE, MD5 TEXT, resURL TEXT, storagePath TEXT, "
        "isLatest TEXT); BEGIN;";
    for (int i = 1000; i < 1400; ++i)
        rows += "INSERT INTO AnimationData VALUES ('" + std::to_string(i) + "', 'md5 text of a package', " +
                "'http://h/res/" + std::to_string(i) + ".zip', '/w/AnimatonData/skindata/" + std::to_string(i) +
                "', '0');";
    ASSERT_TRUE(makeDatabase(full, rows + "COMMIT;"));
    std::string damaged = readFile(full);
    ASSERT_GT(damaged.size(), 4096u * 4);
    damaged.replace(4096 * 3, 4096, noise(4096, 5));
    const struct {
        const char* name;
        std::string bytes;  // the file's bytes, when `sql` is empty and it is no folder
        const char* sql;    // else a real database made with this
        bool folder;        // a folder (holding one file) in the file's place
    } cases[] = {
        {"random bytes", noise(6000, 3), "", false},
        {"a header only", header, "", false},
        {"the magic text only", std::string("SQLite format 3\0", 16), "", false},
        {"tables of another shape", "", "CREATE TABLE AnimationData (x TEXT); CREATE TABLE XmlData (y TEXT);", false},
        {"a key without its unique constraint", "",
         "CREATE TABLE AnimationData (ID TEXT, MD5 TEXT, resURL TEXT, storagePath TEXT, isLatest TEXT);", false},
        {"a folder", "", "", true},
        {"a damaged page of records", damaged, "", false},
    };
    std::vector<std::string> digests;
    for (size_t i = 0; i < std::size(cases); ++i) digests.push_back(servePackage(std::to_string(11 + i)));
    startServer();

    const std::string path = ResourceTable::databasePath();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        closeStores();
        for (const std::string& old : keptAside(folder())) fs::remove_all(old);
        fs::remove_all(path);
        if (c.folder) {
            fs::create_directories(path);
            ASSERT_TRUE(writeFile(path + "/inside", "kept"));
        } else if (*c.sql) {
            ASSERT_TRUE(makeDatabase(path, c.sql));
        } else {
            ASSERT_TRUE(writeFile(path, c.bytes));
        }
        const std::string before = c.folder ? std::string() : readFile(path);
        log.clear();

        const std::string key = std::to_string(11 + i);
        EXPECT_EQ(fetch(DataBase::GetInstance(), key, digests[i], "/res/" + key + ".zip"),
                  writable() + "/AnimatonData/skindata/" + key);
        std::vector<std::string> aside = keptAside(folder());
        ASSERT_EQ(aside.size(), 1u);
        if (c.folder) {
            EXPECT_EQ(readFile(aside[0] + "/inside"), "kept");
        } else {
            EXPECT_EQ(readFile(aside[0]), before) << "the broken file is kept as it was";
        }
        EXPECT_EQ(countShown(log, "I/NATIVE: open faile"), 1u);
        EXPECT_EQ(countShown(log, "record database " + path + " cannot be used: kept as " + aside[0] +
                                      ", starting a fresh one"),
                  1u);

        // The next start opens the fresh file at once and finds the package current.
        closeStores();
        log.clear();
        EXPECT_EQ(fetch(DataBase::GetInstance(), key, digests[i], "/res/" + key + ".zip"),
                  writable() + "/AnimatonData/skindata/" + key);
        EXPECT_EQ(log.count("open faile"), 0u);
        EXPECT_EQ(requestsFor("/res/" + key + ".zip"), 1u);
        EXPECT_EQ(keptAside(folder()).size(), 1u);
    }
}

TEST_F(RecordHealTest, TheStoreThatOpensFirstChecksBothTables) {
    // The packages' table is fine, the pictures' table is not. The package store opens first
    // and finds it, so its announcements of this start go to the fresh file, not aside.
    const std::string path = ResourceTable::databasePath();
    ASSERT_TRUE(makeDatabase(path,
                             "CREATE TABLE AnimationData (ID TEXT NOT NULL UNIQUE, MD5 TEXT, resURL TEXT, "
                             "storagePath TEXT, isLatest TEXT); CREATE TABLE XmlData (Name TEXT);"));
    const std::string digest = servePackage("21");
    serve("/icon/a.png", pngPicture(4, 4, 1));
    startServer();
    ASSERT_TRUE(DataBase::GetInstance()->insertData("21", digest, url("/res/21.zip")));
    EXPECT_EQ(keptAside(folder()).size(), 1u);
    EXPECT_EQ(fetch(PngDataBase::GetInstance(), "fidIcon1", "/icon/a.png", "/icon/a.png"),
              writable() + "/ui/icon/a.png");
    EXPECT_EQ(keptAside(folder()).size(), 1u);
    EXPECT_EQ(log.count("open faile"), 1u);
    // Recorded before the picture store opened, the package is still known.
    EXPECT_EQ(DataBase::GetInstance()->selectDateBase("MD5", "21"), digest);
    auto answer = std::make_shared<std::optional<std::string>>();
    DataBase::GetInstance()->downLoadRes(
        "21", [answer](std::string text) { *answer = text; }, host);
    ASSERT_TRUE(testsupport::waitUntil([&] { return answer->has_value(); }));
    EXPECT_EQ(**answer, writable() + "/AnimatonData/skindata/21");
    closeStores();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT (SELECT isLatest FROM AnimationData WHERE ID = '21'), "
                                 "(SELECT isLatest FROM XmlData WHERE Name = 'fidIcon1')",
                                 -1, &stmt, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "0");
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)), "0");
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

// The child: without the capabilities that let root past file permissions, asks for a package
// and prints the answer and the log.
int noPermissionChild(const std::vector<std::string>& args) {
    if (args.size() != 1) return 90;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[2] = {};
    if (::syscall(SYS_capset, &header, none) != 0) return 91;
    engine::FileUtils::getInstance()->setWritablePath(args[0]);
    testsupport::LogCapture log;
    int answers = 0;
    std::string answer = "none";
    const bool result = DataBase::GetInstance()->downLoadRes(
        "1",
        [&](std::string text) {
            ++answers;
            answer = text;
        },
        nullptr);
    std::cout << "result " << result << " answers " << answers << " answer '" << answer << "'\n";
    for (const std::string& line : log.texts()) std::cout << "log " << line << "\n";
    return 0;
}

const testsupport::ChildMode kNoPermission("records-no-permission", &noPermissionChild);

TEST_F(RecordHealTest, FileWithoutPermissionKeepsFailingAndStaysWhereItIs) {
    const std::string path = ResourceTable::databasePath();
    ASSERT_TRUE(makeDatabase(path,
                             "CREATE TABLE AnimationData (ID TEXT NOT NULL UNIQUE, MD5 TEXT, resURL TEXT, "
                             "storagePath TEXT, isLatest TEXT);"));
    const std::string before = readFile(path);
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    testsupport::TempDir output;
    testsupport::ChildProcess child("records-no-permission", {writable()}, output.path());
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.wait(30.0));
    ::chmod(path.c_str(), 0644);
    ASSERT_EQ(child.status(), 0) << child.err();
    EXPECT_EQ(child.out(), "result 0 answers 1 answer ''\nlog open faile\n");
    EXPECT_EQ(readFile(path), before);
    EXPECT_TRUE(keptAside(folder()).empty());
}

}  // namespace
