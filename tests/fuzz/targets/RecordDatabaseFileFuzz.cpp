// The record database file as a start finds it ("database/SkinDataBase.db"): whatever its bytes,
// both record stores work on this start. A file that is no usable database is kept aside as it
// was (Refused); one that is used keeps its place (Accepted).
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "src/resource/DataBase.h"
#include "src/resource/PngDataBase.h"
#include "src/resource/ResourceTable.h"
#include "tests/fuzz/support/FuzzEnvironment.h"
#include "tests/fuzz/support/FuzzTarget.h"

namespace {

void closeStores() {
    for (ResourceTable* store : {static_cast<ResourceTable*>(DataBase::GetInstance()),
                                 static_cast<ResourceTable*>(PngDataBase::GetInstance())}) {
        store->commitPendingWrites();
        store->closeDataBase();
    }
}

fuzz::Outcome run(const uint8_t* data, size_t size) {
    const std::string folder = fuzz::useScratchWritablePath() + "/database";
    closeStores();
    fuzz::require(fuzz::removeTree(folder), "the folder of the last input is gone");
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    fuzz::require(fuzz::writeBytes(folder + "/SkinDataBase.db", data, size), "the file is written");

    // Both stores answer what they were told, healed or not.
    fuzz::require(DataBase::GetInstance()->insertData("7", "v7", "http://127.0.0.1:9/res/7.zip"),
                  "a package is recorded");
    fuzz::require(PngDataBase::GetInstance()->insertData("fidIcon1", "v1", "http://127.0.0.1:9/icon/a.png"),
                  "a picture is recorded");
    fuzz::finishFrame();
    fuzz::require(DataBase::GetInstance()->selectDateBase("MD5", "7") == "v7", "the package reads back");
    fuzz::require(PngDataBase::GetInstance()->selectDateBase("MD5", "fidIcon1") == "v1", "the picture reads back");
    closeStores();

    std::vector<std::string> aside;
    for (const std::string& name : fuzz::folderEntries(folder))
        if (name.rfind("SkinDataBase.db.broken-", 0) == 0 && name.find("-wal") == std::string::npos &&
            name.find("-shm") == std::string::npos)
            aside.push_back(name);
    fuzz::require(aside.size() <= 1, "at most one file kept aside");
    if (aside.empty()) return fuzz::Outcome::Accepted;
    fuzz::require(fuzz::readBytes(folder + "/" + aside[0]) == std::string(reinterpret_cast<const char*>(data), size),
                  "the file kept aside is as it was found");
    return fuzz::Outcome::Refused;
}

// The bytes of a database made by `sql` in a file of its own.
std::string databaseBytes(const std::string& sql) {
    const std::string path = fuzz::scratchFolder() + "/seed.db";
    fuzz::removeTree(path);
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    std::string bytes = fuzz::readBytes(path);
    fuzz::removeTree(path);
    return bytes;
}

const char* const kTables =
    "CREATE TABLE AnimationData (ID TEXT NOT NULL UNIQUE, MD5 TEXT, resURL TEXT, storagePath TEXT, isLatest TEXT);"
    "CREATE TABLE XmlData (Name TEXT NOT NULL UNIQUE, MD5 TEXT, resURL TEXT, storagePath TEXT, isLatest TEXT);";

std::vector<fuzz::Sample> seeds() {
    const std::string rows = std::string(kTables) +
                             "INSERT INTO AnimationData VALUES ('101', 'm', 'http://h/res/101.zip', '/s/101', '0');"
                             "INSERT INTO XmlData VALUES ('fidIcon2', 'i', 'http://h/icon/b.png', '/s/b.png', '1');";
    const std::string seed = databaseBytes(kTables);
    // Few seeds: every input costs a database opened, checked and closed with its journal.
    return {
        {"empty", ""},
        {"with-rows", databaseBytes(rows)},
        {"other-tables", databaseBytes("CREATE TABLE AnimationData (x); CREATE TABLE XmlData (y);")},
        {"header-only", seed.substr(0, 100)},
    };
}

}  // namespace

MOREKA_FUZZ_TARGET(record_database_file, run, seeds, nullptr);
