/*
 * Wraps one SQLite connection together with its prepared statements and an optional write
 * transaction. Opening replaces the earlier connection, and closing first commits an open batch,
 * then drops the cached statements, then closes the handle. Cached statements are keyed by their
 * exact SQL text and shared by every caller that uses that text.
 */
#include "src/common/SqliteDatabase.h"

#include <sqlite3.h>

#include <utility>

SqliteDatabase::~SqliteDatabase() {
    if (_inTransaction) exec("COMMIT");
    _statements.clear();
    sqlite3_close_v2(_db);
}

// Leaves `other` with no handle and no open transaction, so its destructor has nothing to commit
// or close.
SqliteDatabase::SqliteDatabase(SqliteDatabase&& other) noexcept
    : _db(std::exchange(other._db, nullptr)),
      _statements(std::move(other._statements)),
      _inTransaction(std::exchange(other._inTransaction, false)) {}

SqliteDatabase& SqliteDatabase::operator=(SqliteDatabase&& other) noexcept {
    if (this != &other) {
        close();
        _db = std::exchange(other._db, nullptr);
        _statements = std::move(other._statements);
        _inTransaction = std::exchange(other._inTransaction, false);
    }
    return *this;
}

bool SqliteDatabase::open(const std::string& path) {
    return openWith(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

bool SqliteDatabase::openReadOnly(const std::string& path) {
    // The header is read only on the first statement; reading the schema now refuses a file
    // that is not a database here, where callers expect it.
    if (!openWith(path, SQLITE_OPEN_READONLY)) return false;
    if (exec("SELECT count(*) FROM sqlite_master")) return true;
    // The message has to be copied before close(), after which errorMessage() can only answer "no
    // connection".
    _openError = errorMessage();
    close();
    return false;
}

bool SqliteDatabase::openWith(const std::string& path, int flags) {
    close();
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite gives no handle when it could not allocate one; the text then comes from the code
        // alone.
        _openError = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        _openErrorCode = rc & 0xff;
        // A handle is returned even on failure and must still be closed.
        sqlite3_close(db);
        return false;
    }
    _openError.clear();
    _openErrorCode = 0;
    _db = db;
    return true;
}

bool SqliteDatabase::close() {
    if (!_db) return true;
    if (_inTransaction) commit();
    _statements.clear();
    // SQLite refuses to close while a statement is alive, hence the clear above. On refusal the
    // handle is kept and the connection stays open.
    if (sqlite3_close(_db) != SQLITE_OK) return false;
    _db = nullptr;
    return true;
}

std::string SqliteDatabase::errorMessage() const { return _db ? sqlite3_errmsg(_db) : "no connection"; }

// The low byte is the primary code: the extended code 517 gives 5, SQLITE_BUSY.
int SqliteDatabase::errorCode() const { return _db ? sqlite3_errcode(_db) & 0xff : _openErrorCode; }

void SqliteDatabase::setBusyTimeout(int milliseconds) {
    if (_db) sqlite3_busy_timeout(_db, milliseconds);
}

bool SqliteDatabase::exec(const std::string& sql) {
    if (!_db) return false;
    return sqlite3_exec(_db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The reference stays valid while other statements are added, since a map does not move its
// entries, but not past close(). Asking for the same text again rewinds the statement an earlier
// caller may still be reading.
SqliteStatement& SqliteDatabase::cached(const std::string& sql) {
    if (!_db) return _invalid = SqliteStatement();
    auto it = _statements.find(sql);
    if (it == _statements.end()) {
        SqliteStatement prepared(_db, sql);
        // A failed statement is not stored, so the next call tries to prepare it again.
        if (!prepared.valid()) return _invalid = SqliteStatement();
        it = _statements.emplace(sql, std::move(prepared)).first;
    }
    it->second.reset();
    return it->second;
}

bool SqliteDatabase::begin() {
    // Transactions do not nest: a second begin() joins the open one, and the first commit() ends
    // it for both.
    if (_inTransaction) return true;
    if (!exec("BEGIN")) return false;
    _inTransaction = true;
    return true;
}

bool SqliteDatabase::commit() {
    if (!_inTransaction) return true;
    _inTransaction = false;
    if (exec("COMMIT")) return true;
    // A failed COMMIT can leave the transaction open in SQLite; rolling back gives up the batch
    // and lets a later begin() work.
    exec("ROLLBACK");
    return false;
}
