// Announcing a catalogue's dresses through DataBase::insertData beside raw SQLite inserts of
// the same rows in one transaction, in the same run. Goal: insertData within 2x of raw.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <string>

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

void removeDatabase(const std::string& writable) {
    std::filesystem::remove_all(writable + "database");
    std::filesystem::create_directories(writable + "database");
}

void BM_InsertData(benchmark::State& state) {
    testsupport::TempDir dir;
    engine::FileUtils::getInstance()->setWritablePath(dir.path());
    DataBase* db = DataBase::GetInstance();
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        db->closeDataBase();
        removeDatabase(dir.path());
        db->createDataBase();
        state.ResumeTiming();
        // One catalogue reply: every dress announced within one frame, committed once.
        for (int pid = 1; pid <= rows; ++pid) db->insertData(std::to_string(pid), dressMd5(pid), dressUrl(pid));
        db->commitPendingWrites();
    }
    db->closeDataBase();
    state.SetItemsProcessed(state.iterations() * rows);
}

void BM_RawSqliteInsert(benchmark::State& state) {
    testsupport::TempDir dir;
    const int rows = static_cast<int>(state.range(0));
    const std::string file = dir.path() + "raw.db";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(file);
        std::filesystem::remove(file + "-wal");
        std::filesystem::remove(file + "-shm");
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        sqlite3_exec(db,
                     "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; CREATE TABLE AnimationData (ID TEXT NOT "
                     "NULL UNIQUE, MD5 TEXT, resURL TEXT, storagePath TEXT, isLatest TEXT)",
                     nullptr, nullptr, nullptr);
        state.ResumeTiming();
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO AnimationData VALUES (?1, ?2, ?3, ?4, '1')", -1, &insert, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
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
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_finalize(insert);
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

}  // namespace

BENCHMARK(BM_InsertData)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSqliteInsert)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    testsupport::setUpHeadlessEngine();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
