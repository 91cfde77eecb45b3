#pragma once

#include <map>
#include <string>

#include "src/common/SqliteStatement.h"

struct sqlite3;

// One SQLite connection, move-only, closed when it goes out of scope. Keeps the statements it
// prepared through cached() so that repeated single-row operations are prepared once; they are
// finalized before the connection closes (closing is refused while statements live).
class SqliteDatabase {
public:
    SqliteDatabase() = default;
    ~SqliteDatabase();
    SqliteDatabase(SqliteDatabase&& other) noexcept;
    SqliteDatabase& operator=(SqliteDatabase&& other) noexcept;
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Opens (creating when missing) the file at `path`; closes an earlier connection first.
    bool open(const std::string& path);
    // Opens an existing file for reading only; a file that is not a database fails here.
    bool openReadOnly(const std::string& path);
    bool isOpen() const { return _db != nullptr; }
    // Why the last open() failed ("" after a successful one).
    const std::string& lastOpenError() const { return _openError; }
    // SQLite's message for the last failed call on this connection.
    std::string errorMessage() const;
    // SQLite's primary result code of the last failed call (of open() too, once it failed).
    int errorCode() const;
    // How long a statement waits for another connection's lock before it fails.
    void setBusyTimeout(int milliseconds);
    // Finalizes the cached statements and closes; true when the close succeeded (or nothing
    // was open).
    bool close();

    // Runs SQL text written by this program (never text from outside input).
    bool exec(const std::string& sql);
    // The statement for `sql`, prepared on first use, reset and ready for new bindings.
    // Invalid (valid() false) when preparing failed or no connection is open.
    SqliteStatement& cached(const std::string& sql);

    // Write batching: begin() opens a transaction unless one is open; commit() ends it.
    bool inTransaction() const { return _inTransaction; }
    bool begin();
    bool commit();

    sqlite3* handle() const { return _db; }

private:
    bool openWith(const std::string& path, int flags);

    sqlite3* _db = nullptr;
    // Declared after the handle so that they are destroyed first.
    std::map<std::string, SqliteStatement> _statements;
    SqliteStatement _invalid;
    bool _inTransaction = false;
    std::string _openError;
    int _openErrorCode = 0;
};
