#include "content/SeedDatabase.h"

#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace content {

namespace {

struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};

}  // namespace

bool SeedDatabase::write(const std::string& path, std::string& error) {
    std::remove(path.c_str());
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open(path.c_str(), &raw);
    std::unique_ptr<sqlite3, Closer> db(raw);
    if (opened != SQLITE_OK) {
        error = path + ": " + (raw ? sqlite3_errmsg(raw) : "cannot be opened");
        return false;
    }
    char* message = nullptr;
    if (sqlite3_exec(raw, kSchema, nullptr, nullptr, &message) != SQLITE_OK) {
        error = path + ": " + (message ? message : "schema refused");
        sqlite3_free(message);
        return false;
    }
    return true;
}

}  // namespace content
