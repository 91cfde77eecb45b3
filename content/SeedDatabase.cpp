/*
 * Removes any file already at the path, then opens a database there and runs the schema, whose
 * plain CREATE TABLE fails on existing tables.
 */
#include "content/SeedDatabase.h"

#include <cstdio>

#include "src/common/SqliteDatabase.h"

namespace content {

bool SeedDatabase::write(const std::string& path, std::string& error) {
    std::remove(path.c_str());
    SqliteDatabase db;
    if (!db.open(path)) {
        error = path + ": " + db.lastOpenError();
        return false;
    }
    if (!db.exec(kSchema)) {
        error = path + ": " + db.errorMessage();
        return false;
    }
    return true;
}

}  // namespace content
