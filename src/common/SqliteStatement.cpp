/*
 * Owns one prepared SQLite statement and turns its result codes into simple answers. A caller
 * binds values, steps until no row is left and reads columns after each row; a reset makes the
 * statement ready for another round. An object without a statement answers with failure, zero or
 * empty text.
 */
#include "src/common/SqliteStatement.h"

#include <sqlite3.h>

#include <utility>

SqliteStatement::SqliteStatement(sqlite3* db, const std::string& sql) {
    if (!db) return;
    // Only the first statement in `sql` is prepared. Text that holds none, such as a lone comment,
    // succeeds in SQLite but yields a null statement, so valid() is false.
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &_stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(_stmt);
        _stmt = nullptr;
    }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(_stmt); }

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept : _stmt(std::exchange(other._stmt, nullptr)) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(_stmt);
        _stmt = std::exchange(other._stmt, nullptr);
    }
    return *this;
}

// Fails for an index outside the statement's parameters, and on a statement that has been stepped
// and not yet reset.
bool SqliteStatement::bindText(int index, const std::string& text) {
    if (!_stmt) return false;
    // The length is passed, so zero bytes inside the text are kept. The copy lets `text` be a
    // temporary that is gone before step().
    return sqlite3_bind_text(_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

bool SqliteStatement::bindInt64(int index, long long value) {
    return _stmt && sqlite3_bind_int64(_stmt, index, value) == SQLITE_OK;
}

bool SqliteStatement::bindDouble(int index, double value) {
    return _stmt && sqlite3_bind_double(_stmt, index, value) == SQLITE_OK;
}

bool SqliteStatement::bindBlob(int index, const std::string& bytes) {
    if (!_stmt) return false;
    return sqlite3_bind_blob(_stmt, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

SqliteStatement::Step SqliteStatement::step() {
    if (!_stmt) return Step::Error;
    switch (sqlite3_step(_stmt)) {
        case SQLITE_ROW: return Step::Row;
        case SQLITE_DONE: return Step::Done;
        default: return Step::Error;
    }
}

int SqliteStatement::columnCount() const { return _stmt ? sqlite3_column_count(_stmt) : 0; }

std::string SqliteStatement::columnText(int index) const {
    if (!_stmt) return std::string();
    const unsigned char* text = sqlite3_column_text(_stmt, index);
    if (!text) return std::string();
    // The byte count is asked for after the text, because fetching the text may convert the cell
    // and change its length.
    return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(_stmt, index)));
}

long long SqliteStatement::columnInt64(int index) const { return _stmt ? sqlite3_column_int64(_stmt, index) : 0; }

double SqliteStatement::columnDouble(int index) const { return _stmt ? sqlite3_column_double(_stmt, index) : 0.0; }

std::string SqliteStatement::columnBlob(int index) const {
    if (!_stmt) return std::string();
    const void* bytes = sqlite3_column_blob(_stmt, index);
    // SQLite gives a null pointer for a zero-length blob as well as for a NULL cell.
    if (!bytes) return std::string();
    return std::string(static_cast<const char*>(bytes), static_cast<size_t>(sqlite3_column_bytes(_stmt, index)));
}

void SqliteStatement::reset() {
    if (!_stmt) return;
    sqlite3_reset(_stmt);
    // sqlite3_reset() keeps the bindings; without this a parameter left unbound would reuse the
    // value of the previous run.
    sqlite3_clear_bindings(_stmt);
}
