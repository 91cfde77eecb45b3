// Announcing a catalogue's dresses through DataBase::insertData and one commit, beside raw
// prepared SQLite inserts of the same rows in one transaction on a file of the same schema, in
// the same rounds, for 1k and 100k records into a fresh file. Goal: within 1.3x of raw.
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/support/RatioBench.h"
#include "engine/base/FileUtils.h"
#include "src/resource/DataBase.h"
#include "tests/support/TestSupport.h"

namespace {

std::string dressUrl(int pid) { return "http://127.0.0.1:8080/comm/res/" + std::to_string(pid) + ".zip"; }
std::string dressMd5(int pid) {
    char text[33];
    std::snprintf(text, sizeof(text), "%032x", pid * 2654435761u);
    return text;
}

void removeFile(const std::string& file) {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file + suffix);
}

}  // namespace

int main() {
    testsupport::setUpHeadlessEngine();
    testsupport::TempDir dir;
    engine::FileUtils::getInstance()->setWritablePath(dir.path());
    std::filesystem::create_directories(dir.path() + "database");
    DataBase* db = DataBase::GetInstance();
    const std::string rawFile = dir.path() + "raw.db";
    sqlite3* raw = nullptr;

    for (int rows : {1000, 100000}) {
        // Fresh, empty files for both sides before every timed call (not timed).
        auto prepare = [&] {
            db->closeDataBase();
            removeFile(DataBase::databasePath());
            db->createDataBase();
            if (raw) sqlite3_close(raw);
            removeFile(rawFile);
            sqlite3_open(rawFile.c_str(), &raw);
            sqlite3_exec(raw,
                         "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; CREATE TABLE AnimationData (ID TEXT NOT "
                         "NULL UNIQUE, MD5 TEXT, resURL TEXT, storagePath TEXT, isLatest TEXT)",
                         nullptr, nullptr, nullptr);
        };
        benchsupport::RatioOptions options;
        options.fixedRepeats = rows >= 100000 ? 1 : 10;
        benchsupport::compare(
            "insert_data_" + std::to_string(rows / 1000) + "k_records", 1.3,
            [&] {
                // One catalogue reply: every dress announced within one frame, committed once.
                for (int pid = 1; pid <= rows; ++pid) db->insertData(std::to_string(pid), dressMd5(pid), dressUrl(pid));
                db->commitPendingWrites();
            },
            [&] {
                sqlite3_stmt* insert = nullptr;
                sqlite3_prepare_v2(raw, "INSERT INTO AnimationData VALUES (?1, ?2, ?3, ?4, '1')", -1, &insert, nullptr);
                sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
                for (int pid = 1; pid <= rows; ++pid) {
                    std::string key = std::to_string(pid), md5 = dressMd5(pid), url = dressUrl(pid);
                    std::string path = dir.path() + "/AnimatonData/skindata/" + key;
                    sqlite3_bind_text(insert, 1, key.c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(insert, 2, md5.c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(insert, 3, url.c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(insert, 4, path.c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_step(insert);
                    sqlite3_reset(insert);
                }
                sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
                sqlite3_finalize(insert);
            },
            options, prepare);
    }
    db->closeDataBase();
    if (raw) sqlite3_close(raw);
    return 0;
}
