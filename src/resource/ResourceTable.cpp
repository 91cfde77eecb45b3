#include "src/resource/ResourceTable.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string_view>
#include <utility>

#include "engine/app/Director.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/WallClock.h"
#include "engine/platform/PlatformLog.h"
#include "src/resource/DataManager.h"
#include "src/resource/FetchTicket.h"

namespace {

// The store whose connection holds the open write batch. Two connections to one file cannot
// both write, so a store commits the other's batch before it writes itself.
ResourceTable* s_batchOwner = nullptr;

// Ids of completed downloads, unique across the stores of the process.
unsigned long long s_downloads = 0;

// Both stores' tables, for whichever store opens the file first to make and check: a table of
// the other store found broken later would take this store's records of the start with it.
struct TableShape {
    const char* name;
    const char* key;
    const char* schema;
};
const TableShape kTables[] = {
    {"AnimationData", "ID",
     "CREATE TABLE IF NOT EXISTS AnimationData (ID TEXT NOT NULL UNIQUE, MD5 TEXT, resURL TEXT, "
     "storagePath TEXT, isLatest TEXT)"},
    {"XmlData", "Name",
     "CREATE TABLE IF NOT EXISTS XmlData (Name TEXT NOT NULL UNIQUE, MD5 TEXT, resURL TEXT, "
     "storagePath TEXT, isLatest TEXT)"},
};

// Whether the table takes the stores' statements: all five columns, and a unique key for the
// announcements' insert-or-update.
bool hasShape(SqliteDatabase& db, const TableShape& table) {
    const std::string name = table.name, key = table.key;
    return db.cached("SELECT " + key + ", MD5, resURL, storagePath, isLatest FROM " + name).valid() &&
           db.cached("INSERT INTO " + name + " (" + key + ", MD5, resURL, storagePath, isLatest) VALUES (?1, ?2, ?3, " +
                     "?4, '1') ON CONFLICT(" + key + ") DO UPDATE SET MD5 = excluded.MD5")
               .valid();
}

// A key beginning with "0" names no record: such rows may exist but are never reported.
bool isHiddenKey(const std::string& key) { return !key.empty() && key[0] == '0'; }

// A text that names one entry inside a folder when joined to it.
bool isPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

}  // namespace

std::vector<ResourceTable*>& ResourceTable::tables() {
    static std::vector<ResourceTable*> live;
    return live;
}

ResourceTable::ResourceTable(std::string table, std::string keyColumn)
    : _table(std::move(table)), _keyColumn(std::move(keyColumn)) {
    tables().push_back(this);
    _columns[kKey] = _keyColumn;
    _columns[kMd5] = "MD5";
    _columns[kUrl] = "resURL";
    _columns[kPath] = "storagePath";
    _columns[kLatest] = "isLatest";
    const std::string where = " FROM " + _table + " WHERE " + _keyColumn + " = ?1";
    _selectKeySql = "SELECT " + _keyColumn + where;
    _insertSql = "INSERT INTO " + _table + " (" + _keyColumn +
                 ", MD5, resURL, storagePath, isLatest) VALUES (?1, ?2, ?3, ?4, '1')";
    // A new key is inserted; a known one takes the new version and is due again only when its
    // version changed (a NULL version counts as "").
    _upsertSql = _insertSql + " ON CONFLICT(" + _keyColumn +
                 ") DO UPDATE SET MD5 = excluded.MD5, isLatest = '1' WHERE ifnull(MD5, '') <> excluded.MD5";
    _deleteSql = "DELETE" + where;
    _selectCurrentSql = "SELECT storagePath, isLatest" + where;
    for (int c = 0; c < kColumns; ++c) {
        _selectSql[c] = "SELECT " + _columns[c] + where;
        _updateSql[c] = "UPDATE " + _table + " SET " + _columns[c] + " = ?1 WHERE " + _keyColumn + " = ?2";
    }
}

ResourceTable::~ResourceTable() {
    if (s_batchOwner == this) s_batchOwner = nullptr;
    auto& live = tables();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

std::string ResourceTable::databasePath() {
    return engine::FileUtils::getInstance()->getWritablePath() + "/database/SkinDataBase.db";
}

int ResourceTable::columnIndex(const std::string& column) const {
    for (int c = 0; c < kColumns; ++c)
        if (column == _columns[c]) return c;
    return -1;
}

SqliteStatement& ResourceTable::prepared(SqliteStatement*& slot, const std::string& sql) {
    if (slot) return *slot;
    SqliteStatement& statement = _db.cached(sql);
    // A failed prepare is not kept: the next call tries again.
    if (statement.valid()) slot = &statement;
    return statement;
}

void ResourceTable::forgetStatements() {
    _selectKeyStmt = _insertStmt = _upsertStmt = _deleteStmt = _selectCurrentStmt = nullptr;
    for (int c = 0; c < kColumns; ++c) _selectStmt[c] = _updateStmt[c] = nullptr;
}

bool ResourceTable::createDataBase() {
    if (s_batchOwner && s_batchOwner != this) s_batchOwner->commitPendingWrites();
    forgetStatements();
    auto* files = engine::FileUtils::getInstance();
    _writablePath = files->getWritablePath();
    std::string folder = _writablePath + "/database";
    if (!files->isDirectoryExist(folder)) files->createDirectory(folder);
    const std::string path = _writablePath + "/database/SkinDataBase.db";
    _generation = 0;
    OpenOutcome outcome = openAndCheck(path);
    if (outcome == OpenOutcome::Usable) {
        renewGeneration();
        return true;
    }
    engine::platformLog(engine::LOG_INFO, "NATIVE", "open faile");
    // The records are a cache of what the server serves: a file that is no usable record
    // database is kept aside for a look and replaced by a fresh one, whose records are fetched
    // again. Any other failure (no permission, a full disk, a lock) leaves the file alone.
    if (outcome != OpenOutcome::Broken || !moveAside(path)) return false;
    if (openAndCheck(path) != OpenOutcome::Usable) return false;
    renewGeneration();
    return true;
}

void ResourceTable::renewGeneration() {
    static uint64_t s_generations = 0;
    _generation = _db.isOpen() ? ++s_generations : 0;
}

ResourceTable::OpenOutcome ResourceTable::openAndCheck(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) == 0) {
        // A folder where the file should be is no database; a file this process may not open
        // for writing is not broken.
        if (S_ISDIR(info.st_mode)) return OpenOutcome::Broken;
        int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) return OpenOutcome::Failed;
        ::close(fd);
    }
    // A failed call: not a database or corrupt is a broken file, anything else (a full disk, a
    // lock, no room for the journal) a failure that leaves the file alone. While the file is
    // only read, a plain error is the file's too (a format this library does not read).
    auto failedCall = [this](bool reading) {
        const int code = _db.errorCode();
        _db.close();
        const bool broken = code == SQLITE_NOTADB || code == SQLITE_CORRUPT || (reading && code == SQLITE_ERROR);
        return broken ? OpenOutcome::Broken : OpenOutcome::Failed;
    };
    auto broken = [this] {
        _db.close();
        return OpenOutcome::Broken;
    };
    if (!_db.open(path)) return failedCall(false);
    // Opening is lazy: a file that is not a database fails at its first statement. The checks
    // come before anything is written, so a broken file is kept aside as it was found.
    if (!_db.exec("SELECT count(*) FROM sqlite_master")) return failedCall(true);
    // Damage past the header would fail every later write of this start and of the next: one
    // pass over the file (a few hundred kilobytes of records) finds it now.
    SqliteStatement& check = _db.cached("PRAGMA quick_check(1)");
    const SqliteStatement::Step step = check.step();
    const bool whole = step == SqliteStatement::Step::Row && check.columnText(0) == "ok";
    check.reset();
    if (step != SqliteStatement::Step::Row) return failedCall(true);
    if (!whole) return broken();
    SqliteStatement& tables = _db.cached("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?1");
    for (const TableShape& table : kTables) {
        if (!tables.bindText(1, table.name) || tables.step() != SqliteStatement::Step::Row) return failedCall(true);
        const bool present = tables.columnText(0) != "0";
        tables.reset();
        if (present && !hasShape(_db, table)) return broken();
    }
    // The write-ahead journal keeps the file consistent when the process dies mid-commit. It is
    // chosen before the tables are made, so a new file's schema is written through it too, and
    // the journal exists before the first batch of records.
    if (!_db.exec("PRAGMA journal_mode=WAL") || !_db.exec("PRAGMA synchronous=NORMAL")) return failedCall(false);
    if (!_db.exec("PRAGMA cache_size=-512")) return failedCall(false);
    for (const TableShape& table : kTables)
        if (!_db.exec(table.schema)) return failedCall(false);
    for (const TableShape& table : kTables)
        if (!hasShape(_db, table)) return broken();
    if (!takesEveryStatement()) return broken();
    return OpenOutcome::Usable;
}

bool ResourceTable::takesEveryStatement() {
    // A table of this name with other columns, or a key without its unique constraint, refuses
    // one of them.
    bool ok = _db.cached(_upsertSql).valid() && _db.cached(_selectCurrentSql).valid() &&
              _db.cached(_selectKeySql).valid() && _db.cached(_insertSql).valid() && _db.cached(_deleteSql).valid();
    for (int c = 0; c < kColumns && ok; ++c)
        ok = _db.cached(_selectSql[c]).valid() && _db.cached(_updateSql[c]).valid();
    return ok;
}

bool ResourceTable::moveAside(const std::string& path) {
    // Every store works on this file: the others close theirs and open the fresh one next time.
    for (ResourceTable* other : tables())
        if (other != this) other->closeDataBase();
    _db.close();
    const std::tm now = engine::WallClock().localTime();
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &now);
    std::string aside = path + ".broken-" + stamp;
    for (int n = 2; ::access(aside.c_str(), F_OK) == 0 && n < 100; ++n)
        aside = path + ".broken-" + stamp + "-" + std::to_string(n);
    if (std::rename(path.c_str(), aside.c_str()) != 0) {
        engine::log("record database %s cannot be used and cannot be moved aside", path.c_str());
        return false;
    }
    // Its journal files belong to it, not to the fresh one.
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::string journal = path + suffix;
        if (::access(journal.c_str(), F_OK) == 0) std::rename(journal.c_str(), (aside + suffix).c_str());
    }
    engine::log("record database %s cannot be used: kept as %s, starting a fresh one", path.c_str(), aside.c_str());
    return true;
}

bool ResourceTable::ensureOpen() { return _db.isOpen() || createDataBase(); }

bool ResourceTable::beginWrite() {
    if (!ensureOpen()) return false;
    if (_db.inTransaction()) return true;
    if (s_batchOwner && s_batchOwner != this) s_batchOwner->commitPendingWrites();
    if (!_db.begin()) return false;
    s_batchOwner = this;
    std::weak_ptr<ResourceTable*> alive = _alive;
    engine::Director::getInstance()->getScheduler()->performFunctionInEngineThread([alive] {
        if (std::shared_ptr<ResourceTable*> table = alive.lock()) (*table)->commitPendingWrites();
    });
    return true;
}

bool ResourceTable::commitPendingWrites() {
    if (s_batchOwner == this) s_batchOwner = nullptr;
    const bool committed = _db.commit();
    if (!committed) renewGeneration();
    return committed;
}

bool ResourceTable::runWrite(SqliteStatement*& slot, const std::string& sql,
                             std::initializer_list<const std::string*> values) {
    if (!beginWrite()) return false;
    SqliteStatement& statement = prepared(slot, sql);
    int index = 0;
    bool done = true;
    for (const std::string* value : values) done = done && statement.bindText(++index, *value);
    done = done && statement.step() == SqliteStatement::Step::Done;
    statement.reset();
    return done;
}

bool ResourceTable::insertData(std::string key, std::string version, std::string url) {
    // The key names the package's folder and the URL's last part the downloaded file: neither
    // may lead out of the folder the resource belongs in.
    size_t slash = url.rfind('/');
    const std::string_view fileName =
        slash == std::string::npos ? std::string_view(url) : std::string_view(url).substr(slash + 1);
    if (!isPlainName(key) || !isPlainName(fileName)) {
        engine::log("resource %s refused: its key or file name leaves its folder", key.c_str());
        return false;
    }
    if (!ensureOpen()) return false;
    std::string storagePath = storagePathFor(_writablePath, key, url);
    // A hidden key's row is never found, so it is inserted plainly (and refused when present).
    if (isHiddenKey(key)) return runWrite(_insertStmt, _insertSql, {&key, &version, &url, &storagePath});
    return runWrite(_upsertStmt, _upsertSql, {&key, &version, &url, &storagePath});
}

bool ResourceTable::updataDataBase(std::string column, std::string value, std::string key) {
    const int c = columnIndex(column);
    if (c < 0) return false;
    if (c != kLatest) renewGeneration();
    return runWrite(_updateStmt[c], _updateSql[c], {&value, &key});
}

bool ResourceTable::deleteData(std::string key) {
    renewGeneration();
    return runWrite(_deleteStmt, _deleteSql, {&key});
}

bool ResourceTable::isExist(std::string key) {
    if (!ensureOpen() || isHiddenKey(key)) return false;
    SqliteStatement& statement = prepared(_selectKeyStmt, _selectKeySql);
    const bool exists = statement.bindText(1, key) && statement.step() == SqliteStatement::Step::Row;
    statement.reset();
    return exists;
}

std::string ResourceTable::selectDateBase(std::string column, std::string key) {
    const int c = columnIndex(column);
    if (c < 0 || !ensureOpen() || isHiddenKey(key)) return std::string();
    SqliteStatement& statement = prepared(_selectStmt[c], _selectSql[c]);
    std::string value;
    if (statement.bindText(1, key) && statement.step() == SqliteStatement::Step::Row) value = statement.columnText(0);
    statement.reset();
    return value;
}

bool ResourceTable::closeDataBase() {
    if (s_batchOwner == this) s_batchOwner = nullptr;
    forgetStatements();
    const bool closed = _db.close();
    _generation = 0;
    return closed;
}

bool ResourceTable::downLoadRes(std::string key, std::function<void(std::string)> callback, engine::Node* host) {
    return downLoadRes(std::move(key), std::move(callback), host, defaultPriority());
}

bool ResourceTable::downLoadRes(std::string key, std::function<void(std::string)> callback, engine::Node* host,
                                int priority) {
    if (!callback) callback = [](std::string) {};
    if (!ensureOpen()) {
        callback("");
        return false;
    }
    // One query for the path and the mark; a copy missing from disk is due whatever the mark.
    std::string storagePath, latest;
    if (!isHiddenKey(key)) {
        SqliteStatement& statement = prepared(_selectCurrentStmt, _selectCurrentSql);
        if (statement.bindText(1, key) && statement.step() == SqliteStatement::Step::Row) {
            storagePath = statement.columnText(0);
            latest = statement.columnText(1);
        }
        statement.reset();
    }
    if (storagePath.empty()) {
        callback("");
        return true;
    }
    if (!isPresent(storagePath)) {
        updataDataBase("isLatest", "1", key);
        latest = "1";
    }
    if (latest == "0") {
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
        Fetch& fetch = running->second;
        fetch.waiters.push_back(std::move(waiter));
        if (priority > fetch.priority) {
            fetch.priority = priority;
            fetch.job->setPriority(priority);
        }
        return true;
    }
    startFetch(key, storagePath, storagePath.substr(0, slash), std::move(waiter), priority);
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
                               Waiter waiter, int priority) {
    std::string url = selectDateBase("resURL", key);
    DataManager* job = DataManager::create(
        url, folder, [this, key](int) { endFetch(key, "", false); }, nullptr,
        [this, key, storagePath] { endFetch(key, finishDownload(key, storagePath), true); });
    Fetch& fetch = _fetches[key];
    // The store keeps the job until its final report, whichever of its waiters' hosts remain.
    fetch.job.reset(job);
    fetch.storagePath = storagePath;
    fetch.waiters.push_back(std::move(waiter));
    fetch.priority = priority;
    job->setPriority(priority);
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
    if (succeeded && !answer.empty()) _lastDownloads[answer] = ++s_downloads;
    for (Waiter& waiter : fetch.waiters) {
        // An earlier callback may have released a later waiter's host: check each time.
        if (waiter.hosted && waiter.alive.expired()) continue;
        waiter.callback(answer);
        if (succeeded && waiter.hosted && !waiter.alive.expired()) waiter.ticket->removeFromParentAndCleanup(true);
    }
    // `fetch` releases the job as it goes.
}

unsigned long long ResourceTable::lastDownloadOf(const std::string& storagePath) const {
    auto last = _lastDownloads.find(storagePath);
    return last == _lastDownloads.end() ? 0 : last->second;
}
