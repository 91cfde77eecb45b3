/*
 * Runs one SQL statement on a connection that lasts for the call and copies the cells out as text.
 */
#include "tests/support/SqliteRows.h"

#include "src/common/SqliteDatabase.h"
#include "src/common/SqliteStatement.h"

namespace testsupport {

std::vector<std::vector<std::string>> sqliteRows(const std::string& file, const std::string& sql) {
    std::vector<std::vector<std::string>> rows;
    SqliteDatabase db;
    if (!db.openReadOnly(file)) return rows;
    SqliteStatement& statement = db.cached(sql);
    // A step that yields anything but a row ends the loop, and the rows read before it are still
    // returned.
    while (statement.valid() && statement.step() == SqliteStatement::Step::Row) {
        std::vector<std::string> row;
        for (int i = 0; i < statement.columnCount(); ++i) row.push_back(statement.columnText(i));
        rows.push_back(row);
    }
    return rows;
}

}  // namespace testsupport
