#pragma once

#include <string>

struct sqlite3;
struct sqlite3_stmt;

// A prepared statement, move-only; finalized when it goes out of scope (finalizing a null
// statement is a harmless no-op). Must not outlive the connection that prepared it.
class SqliteStatement {
public:
    enum class Step { Row, Done, Error };

    SqliteStatement() = default;
    // Prepares `sql` on `db`; valid() is false when preparing failed. `db` may be null.
    SqliteStatement(sqlite3* db, const std::string& sql);
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool valid() const { return _stmt != nullptr; }
    // Bind to the 1-based parameter `index`; texts and blobs are copied by SQLite.
    bool bindText(int index, const std::string& text);
    bool bindInt64(int index, long long value);
    bool bindDouble(int index, double value);
    bool bindBlob(int index, const std::string& bytes);
    Step step();
    // Columns of a row of this statement (0 when invalid).
    int columnCount() const;
    // Column `index` (0-based) of the current row; a NULL cell reads as "" or 0.
    std::string columnText(int index) const;
    long long columnInt64(int index) const;
    double columnDouble(int index) const;
    std::string columnBlob(int index) const;
    // Clears the bindings and rewinds, so a cached statement can run again.
    void reset();

private:
    sqlite3_stmt* _stmt = nullptr;
};
