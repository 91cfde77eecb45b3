#pragma once

#include <string>

namespace content {

// The resource record database the application ships ("SkinDataBase.db"): the tables
// "AnimationData" and "XmlData", five text columns each, the first unique, no rows.
class SeedDatabase {
public:
    // Writes a fresh database at `path`; false with `error` when SQLite refused.
    static bool write(const std::string& path, std::string& error);
    static constexpr const char* kSchema =
        "CREATE TABLE AnimationData (ID TEXT PRIMARY KEY NOT NULL, MD5 TEXT, resURL TEXT, storagePath TEXT, "
        "isLatest TEXT);"
        "CREATE TABLE XmlData (Name TEXT PRIMARY KEY NOT NULL, MD5 TEXT, resURL TEXT, storagePath TEXT, "
        "isLatest TEXT);";
};

}  // namespace content
