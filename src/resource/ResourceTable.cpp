#include "src/resource/ResourceTable.h"

#include <utility>

#include "engine/app/Director.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/PlatformLog.h"
#include "src/resource/DataManager.h"
#include "src/resource/FetchTicket.h"

namespace {

// The store whose connection holds the open write batch. Two connections to one file cannot
// both write, so a store commits the other's batch before it writes itself.
ResourceTable* s_batchOwner = nullptr;

const char* const kTableSchemas[] = {
    "CREATE TABLE IF NOT EXISTS AnimationData (ID TEXT NOT NULL UNIQUE, MD5 TEXT, resURL TEXT, "
    "storagePath TEXT, isLatest TEXT)",
    "CREATE TABLE IF NOT EXISTS XmlData (Name TEXT NOT NULL UNIQUE, MD5 TEXT, resURL TEXT, "
    "storagePath TEXT, isLatest TEXT)",
};

// A text that names one entry inside a folder when joined to it.
bool isPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

}  // namespace

ResourceTable::ResourceTable(std::string table, std::string keyColumn)
    : _table(std::move(table)), _keyColumn(std::move(keyColumn)) {
    _selectKeySql = "SELECT " + _keyColumn + " FROM " + _table + " WHERE " + _keyColumn + " = ?1";
    _insertSql = "INSERT INTO " + _table + " (" + _keyColumn +
                 ", MD5, resURL, storagePath, isLatest) VALUES (?1, ?2, ?3, ?4, '1')";
    _deleteSql = "DELETE FROM " + _table + " WHERE " + _keyColumn + " = ?1";
    for (const std::string& column :
         {_keyColumn, std::string("MD5"), std::string("resURL"), std::string("storagePath"), std::string("isLatest")}) {
        _selectSql[column] = "SELECT " + column + " FROM " + _table + " WHERE " + _keyColumn + " = ?1";
        _updateSql[column] = "UPDATE " + _table + " SET " + column + " = ?1 WHERE " + _keyColumn + " = ?2";
    }
}

ResourceTable::~ResourceTable() {
    if (s_batchOwner == this) s_batchOwner = nullptr;
}

std::string ResourceTable::databasePath() {
    return engine::FileUtils::getInstance()->getWritablePath() + "/database/SkinDataBase.db";
}

bool ResourceTable::createDataBase() {
    if (s_batchOwner && s_batchOwner != this) s_batchOwner->commitPendingWrites();
    auto* files = engine::FileUtils::getInstance();
    _writablePath = files->getWritablePath();
    std::string folder = _writablePath + "/database";
    if (!files->isDirectoryExist(folder)) files->createDirectory(folder);
    bool ok = _db.open(_writablePath + "/database/SkinDataBase.db");
    // Opening is lazy; a file that is not a database fails at its first statement.
    for (const char* schema : kTableSchemas) ok = ok && _db.exec(schema);
    if (!ok) {
        _db.close();
        engine::platformLog(engine::LOG_INFO, "NATIVE", "open faile");
        return false;
    }
    // The write-ahead journal keeps the file consistent when the process dies mid-commit.
    _db.exec("PRAGMA journal_mode=WAL");
    _db.exec("PRAGMA synchronous=NORMAL");
    return true;
}

bool ResourceTable::ensureOpen() { return _db.isOpen() || createDataBase(); }

bool ResourceTable::beginWrite() {
    if (!ensureOpen()) return false;
    if (_db.inTransaction()) return true;
    if (s_batchOwner && s_batchOwner != this) s_batchOwner->commitPendingWrites();
    if (!_db.begin()) return false;
    s_batchOwner = this;
    engine::Director::getInstance()->getScheduler()->performFunctionInEngineThread([this] { commitPendingWrites(); });
    return true;
}

bool ResourceTable::commitPendingWrites() {
    if (s_batchOwner == this) s_batchOwner = nullptr;
    return _db.commit();
}

bool ResourceTable::runWrite(const std::string& sql, std::initializer_list<const std::string*> values) {
    if (!beginWrite()) return false;
    SqliteStatement& statement = _db.cached(sql);
    int index = 0;
    for (const std::string* value : values) {
        if (!statement.bindText(++index, *value)) return false;
    }
    bool done = statement.step() == SqliteStatement::Step::Done;
    statement.reset();
    return done;
}

bool ResourceTable::insertData(std::string key, std::string version, std::string url) {
    // The key names the package's folder and the URL's last part the downloaded file: neither
    // may lead out of the folder the resource belongs in.
    size_t slash = url.rfind('/');
    if (!isPlainName(key) || !isPlainName(slash == std::string::npos ? url : url.substr(slash + 1))) {
        engine::log("resource %s refused: its key or file name leaves its folder", key.c_str());
        return false;
    }
    if (!ensureOpen()) return false;
    if (!isExist(key)) {
        std::string storagePath = storagePathFor(_writablePath, key, url);
        return runWrite(_insertSql, {&key, &version, &url, &storagePath});
    }
    if (selectDateBase("MD5", key) != version) {
        updataDataBase("MD5", version, key);
        updataDataBase("isLatest", "1", key);
    }
    return true;
}

bool ResourceTable::updataDataBase(std::string column, std::string value, std::string key) {
    auto sql = _updateSql.find(column);
    if (sql == _updateSql.end()) return false;
    return runWrite(sql->second, {&value, &key});
}

bool ResourceTable::deleteData(std::string key) { return runWrite(_deleteSql, {&key}); }

bool ResourceTable::isExist(std::string key) {
    if (!ensureOpen()) return false;
    SqliteStatement& statement = _db.cached(_selectKeySql);
    if (!statement.bindText(1, key)) return false;
    bool exists = false;
    while (statement.step() == SqliteStatement::Step::Row) {
        std::string rowKey = statement.columnText(0);
        exists = rowKey.empty() || rowKey[0] != '0';
    }
    statement.reset();
    return exists;
}

std::string ResourceTable::selectDateBase(std::string column, std::string key) {
    auto sql = _selectSql.find(column);
    if (sql == _selectSql.end() || !isExist(key)) return std::string();
    SqliteStatement& statement = _db.cached(sql->second);
    if (!statement.bindText(1, key)) return std::string();
    std::string value;
    if (statement.step() == SqliteStatement::Step::Row) value = statement.columnText(0);
    statement.reset();
    return value;
}

bool ResourceTable::closeDataBase() {
    if (s_batchOwner == this) s_batchOwner = nullptr;
    return _db.close();
}

bool ResourceTable::downLoadRes(std::string key, std::function<void(std::string)> callback, engine::Node* host) {
    if (!callback) callback = [](std::string) {};
    if (!ensureOpen()) {
        callback("");
        return false;
    }
    std::string storagePath = selectDateBase("storagePath", key);
    if (storagePath.empty()) {
        callback("");
        return true;
    }
    if (!isPresent(storagePath)) updataDataBase("isLatest", "1", key);
    if (selectDateBase("isLatest", key) == "0") {
        callback(storagePath);
        return true;
    }
    size_t slash = storagePath.rfind('/');
    if (slash == std::string::npos || slash == 0) {
        callback("");
        return true;
    }
    Waiter waiter = makeWaiter(std::move(callback), host, jobName(key, storagePath));
    auto running = _fetches.find(key);
    if (running != _fetches.end()) {
        // One download per key at a time: a second request shares the running one's answer.
        running->second.waiters.push_back(std::move(waiter));
        return true;
    }
    startFetch(key, storagePath, storagePath.substr(0, slash), std::move(waiter));
    return true;
}

ResourceTable::Waiter ResourceTable::makeWaiter(std::function<void(std::string)> callback, engine::Node* host,
                                                const std::string& name) {
    Waiter waiter;
    waiter.callback = std::move(callback);
    if (host) {
        waiter.hosted = true;
        waiter.ticket = FetchTicket::create();
        waiter.alive = waiter.ticket->token();
        host->addChild(waiter.ticket, 1, name);
    }
    return waiter;
}

void ResourceTable::startFetch(const std::string& key, const std::string& storagePath, const std::string& folder,
                               Waiter waiter) {
    std::string url = selectDateBase("resURL", key);
    DataManager* job = DataManager::create(
        url, folder, [this, key](int) { endFetch(key, "", false); }, nullptr,
        [this, key, storagePath] { endFetch(key, finishDownload(key, storagePath), true); });
    // The store keeps the job until its final report, whichever of its waiters' hosts remain.
    job->retain();
    Fetch& fetch = _fetches[key];
    fetch.job = job;
    fetch.storagePath = storagePath;
    fetch.waiters.push_back(std::move(waiter));
    job->update();
}

void ResourceTable::endFetch(const std::string& key, const std::string& answer, bool succeeded) {
    auto it = _fetches.find(key);
    if (it == _fetches.end()) return;
    // Taken out first, so that a callback asking for the key again starts afresh.
    Fetch fetch = std::move(it->second);
    _fetches.erase(it);
    // A copy answered as current must still count as current after a crash: the mark is
    // committed before anyone hears of it (one commit per download; the journal makes it cheap).
    if (succeeded) commitPendingWrites();
    for (Waiter& waiter : fetch.waiters) {
        // An earlier callback may have released a later waiter's host: check each time.
        if (waiter.hosted && waiter.alive.expired()) continue;
        waiter.callback(answer);
        if (succeeded && waiter.hosted && !waiter.alive.expired()) waiter.ticket->removeFromParentAndCleanup(true);
    }
    fetch.job->release();
}
