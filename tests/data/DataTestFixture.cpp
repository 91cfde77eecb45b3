#include "DataTestFixture.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <sqlite3.h>

#include "engine/base/FileUtils.h"
#include "src/data/DressTypeData.h"
#include "src/data/UserData.h"
#include "src/data/UserDataList.h"
#include "src/data/ZoneData.h"
#include "src/net/MKHttpProtocl.h"
#include "src/resource/DataBase.h"
#include "src/resource/PngDataBase.h"
#include "src/resource/ResourceTable.h"

namespace {

void resetSingletons() {
    IDSSingleton<ZoneData>::ResetForTests();
    IDSSingleton<DressTypeData>::ResetForTests();
    IDSSingleton<UserDataList>::ResetForTests();
    IDSSingleton<MKHttpProtocl>::ResetForTests();
}

void closeRecordStores() {
    for (ResourceTable* store : {static_cast<ResourceTable*>(DataBase::GetInstance()),
                                 static_cast<ResourceTable*>(PngDataBase::GetInstance())}) {
        store->commitPendingWrites();
        store->closeDataBase();
    }
}

}  // namespace

void DataTestFixture::SetUp() {
    _savedSettings = MKSettings::current();
    closeRecordStores();
    engine::FileUtils::getInstance()->setWritablePath(dir.path());
    MKSettings::current().downloadBaseUrl = kDownloadBase;
    resetSingletons();
}

void DataTestFixture::TearDown() {
    // Work posted by the test (the batch commits) runs before the stores close.
    testsupport::stepFrames(1);
    closeRecordStores();
    resetSingletons();
    MKSettings::current() = _savedSettings;
}

void DataTestFixture::commitRecords() {
    DataBase::GetInstance()->commitPendingWrites();
    PngDataBase::GetInstance()->commitPendingWrites();
}

std::vector<std::vector<std::string>> DataTestFixture::rows(const std::string& sql) const {
    std::vector<std::vector<std::string>> out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(ResourceTable::databasePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                std::vector<std::string> row;
                for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                    const unsigned char* t = sqlite3_column_text(stmt, i);
                    row.push_back(t ? reinterpret_cast<const char*>(t) : "");
                }
                out.push_back(row);
            }
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return out;
}

std::string DataTestFixture::packageCell(const std::string& pid, const std::string& column) const {
    auto found = rows("SELECT " + column + " FROM AnimationData WHERE ID = '" + pid + "'");
    return found.empty() ? "" : found[0][0];
}

std::string DataTestFixture::pictureCell(const std::string& name, const std::string& column) const {
    auto found = rows("SELECT " + column + " FROM XmlData WHERE Name = '" + name + "'");
    return found.empty() ? "" : found[0][0];
}

long long DataTestFixture::count(const std::string& table) const {
    auto found = rows("SELECT COUNT(*) FROM " + table);
    return found.empty() ? -1 : std::stoll(found[0][0]);
}

std::string plainParseMessage(const std::string& text) {
    rapidjson::Document d;
    d.Parse<rapidjson::kParseValidateEncodingFlag>(text.c_str(), text.size());
    return d.HasParseError() ? rapidjson::GetParseError_En(d.GetParseError()) : "(parses)";
}
