// Record lookups of the dress store beside one prepared SELECT of the same cell on its own
// connection to the same file, in the same rounds, on 2k and 20k rows:
//   - DataBase::selectDateBase("storagePath", key) for 4,000 random keys (goal within 1.2x),
//   - DataBase::downLoadRes of packages already current, folder on disk (goal within 2x).
#include <sqlite3.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/support/RatioBench.h"
#include "engine/base/FileUtils.h"
#include "src/resource/DataBase.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int kLookups = 4000;

std::string dressUrl(int pid) { return "http://127.0.0.1:8080/comm/res/" + std::to_string(pid) + ".zip"; }
std::string dressMd5(int pid) {
    char text[33];
    std::snprintf(text, sizeof(text), "%032x", pid * 2654435761u);
    return text;
}

// One prepared statement on a connection of its own: the least any lookup can cost.
class PlainSelect {
public:
    explicit PlainSelect(const std::string& file) {
        sqlite3_open_v2(file.c_str(), &_db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_prepare_v2(_db, "SELECT storagePath FROM AnimationData WHERE ID = ?1", -1, &_stmt, nullptr);
    }
    ~PlainSelect() {
        sqlite3_finalize(_stmt);
        sqlite3_close(_db);
    }
    std::string select(const std::string& key) {
        sqlite3_bind_text(_stmt, 1, key.data(), int(key.size()), SQLITE_STATIC);
        std::string value;
        if (sqlite3_step(_stmt) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_stmt, 0));
            if (text) value.assign(text, size_t(sqlite3_column_bytes(_stmt, 0)));
        }
        sqlite3_reset(_stmt);
        return value;
    }

private:
    sqlite3* _db = nullptr;
    sqlite3_stmt* _stmt = nullptr;
};

}  // namespace

int main() {
    testsupport::setUpHeadlessEngine();
    for (int rows : {2000, 20000}) {
        testsupport::TempDir dir;
        engine::FileUtils::getInstance()->setWritablePath(dir.path());
        DataBase* db = DataBase::GetInstance();
        db->createDataBase();
        for (int pid = 1; pid <= rows; ++pid) db->insertData(std::to_string(pid), dressMd5(pid), dressUrl(pid));
        // Every package current: marked so, its folder on disk.
        for (int pid = 1; pid <= rows; ++pid) db->updataDataBase("isLatest", "0", std::to_string(pid));
        db->commitPendingWrites();
        for (int pid = 1; pid <= rows; ++pid)
            std::filesystem::create_directories(dir.path() + "/AnimatonData/skindata/" + std::to_string(pid));

        std::mt19937 rng(42);
        std::uniform_int_distribution<int> pick(1, rows);
        std::vector<std::string> keys;
        for (int i = 0; i < kLookups; ++i) keys.push_back(std::to_string(pick(rng)));
        PlainSelect plain(DataBase::databasePath());
        if (db->selectDateBase("storagePath", keys[0]) != plain.select(keys[0]) || plain.select(keys[0]).empty()) {
            std::fprintf(stderr, "the two lookups disagree\n");
            return 1;
        }
        const std::string rowsText = std::to_string(rows / 1000) + "k";
        auto reference = [&] {
            for (const std::string& key : keys) benchsupport::keep(plain.select(key).data());
        };
        benchsupport::compare(
            "select_date_base_" + rowsText + "_rows", 1.2,
            [&] {
                for (const std::string& key : keys) benchsupport::keep(db->selectDateBase("storagePath", key).data());
            },
            reference);
        size_t answered = 0;
        benchsupport::compare(
            "download_res_current_" + rowsText + "_rows", 2.0,
            [&] {
                for (const std::string& key : keys)
                    db->downLoadRes(
                        key, [&](std::string path) { answered += path.size(); }, nullptr);
            },
            reference);
        benchsupport::keep(&answered);
        db->closeDataBase();
    }
    return 0;
}
