/*
 * Gives each data test its own writable folder and fresh singletons, restores the settings
 * afterwards, and reads the record database with plain SQL. SetUp saves the settings before it
 * changes them, and TearDown reverses this after a last frame. The queries see only committed
 * rows, so a test steps a frame or calls commitRecords before it looks.
 */
#include "DataTestFixture.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "engine/base/FileUtils.h"
#include "src/data/UserData.h"
#include "src/resource/DataBase.h"
#include "src/resource/PngDataBase.h"
#include "src/resource/ResourceTable.h"
#include "tests/support/SingletonReset.h"
#include "tests/support/SqliteRows.h"

void DataTestFixture::SetUp() {
    _savedSettings = MKSettings::current();
    // The record stores close with the old writable path before the new one is set.
    testsupport::resetSingletons();
    engine::FileUtils::getInstance()->setWritablePath(dir.path());
    MKSettings::current().downloadBaseUrl = kDownloadBase;
}

void DataTestFixture::TearDown() {
    // Work posted by the test (the batch commits) runs before the stores close.
    testsupport::stepFrames(1);
    testsupport::resetSingletons();
    MKSettings::current() = _savedSettings;
}

void DataTestFixture::commitRecords() {
    DataBase::GetInstance()->commitPendingWrites();
    PngDataBase::GetInstance()->commitPendingWrites();
}

std::vector<std::vector<std::string>> DataTestFixture::rows(const std::string& sql) const {
    return testsupport::sqliteRows(ResourceTable::databasePath(), sql);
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
    // -1 means the query gave no row, which keeps it apart from the 0 of an empty table.
    return found.empty() ? -1 : std::stoll(found[0][0]);
}

std::string plainParseMessage(const std::string& text) {
    rapidjson::Document d;
    // Without the flag RapidJSON lets malformed UTF-8 in strings pass; with it, such text stops at
    // an encoding error.
    d.Parse<rapidjson::kParseValidateEncodingFlag>(text.c_str(), text.size());
    return d.HasParseError() ? rapidjson::GetParseError_En(d.GetParseError()) : "(parses)";
}
