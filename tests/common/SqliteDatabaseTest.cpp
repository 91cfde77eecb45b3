/*
 * Exercises the SQLite wrapper on real files in a temporary folder. One test sends a row through a
 * cached prepared statement and reads it back by column type, then reads a row of NULLs. The other
 * opens files read-only and follows the error text from a refused open to a successful one.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "src/common/SqliteDatabase.h"
#include "tests/support/TestSupport.h"

namespace {

using Step = SqliteStatement::Step;

TEST(SqliteDatabaseTest, TypedValuesRoundTripAndNullsReadEmpty) {
    testsupport::TempDir dir;
    SqliteDatabase db;
    ASSERT_TRUE(db.open(dir.path() + "t.db")) << db.lastOpenError();
    ASSERT_TRUE(db.exec("CREATE TABLE t(i INT, d REAL, s TEXT, b BLOB)"));
    // The length is given because the value holds a zero byte: built from the literal alone, the
    // string would end after "a".
    const std::string blob("a\0b\xff", 4);
    SqliteStatement& ins = db.cached("INSERT INTO t VALUES(?,?,?,?)");
    // This is 2^53 + 1, which a double cannot hold, so a detour through floating point would show
    // up as ...992. Parameters count from 1, result columns from 0.
    ASSERT_TRUE(ins.bindInt64(1, 9007199254740993LL));
    ASSERT_TRUE(ins.bindDouble(2, -12.5));
    ASSERT_TRUE(ins.bindText(3, "x'; DROP TABLE t; --"));
    ASSERT_TRUE(ins.bindBlob(4, blob));
    EXPECT_EQ(ins.step(), Step::Done);
    EXPECT_EQ(db.cached("INSERT INTO t(i) VALUES(NULL)").step(), Step::Done);

    SqliteStatement& q = db.cached("SELECT i, d, s, b FROM t ORDER BY rowid");
    ASSERT_EQ(q.step(), Step::Row);
    EXPECT_EQ(q.columnInt64(0), 9007199254740993LL);
    EXPECT_DOUBLE_EQ(q.columnDouble(1), -12.5);
    EXPECT_EQ(q.columnText(2), "x'; DROP TABLE t; --");
    EXPECT_EQ(q.columnBlob(3), blob);
    ASSERT_EQ(q.step(), Step::Row);
    EXPECT_EQ(q.columnInt64(0), 0);
    EXPECT_EQ(q.columnDouble(1), 0.0);
    EXPECT_EQ(q.columnText(2), "");
    EXPECT_EQ(q.columnBlob(3), "");
    EXPECT_EQ(q.step(), Step::Done);
}

TEST(SqliteDatabaseTest, ReadOnlyOpenRefusesWhatIsNotADatabase) {
    testsupport::TempDir dir;
    const std::string junk = dir.path() + "junk.db";
    std::ofstream(junk) << "this is not a database, only some text that is long enough to have a header";
    SqliteDatabase db;
    EXPECT_FALSE(db.openReadOnly(junk));
    EXPECT_FALSE(db.isOpen());
    EXPECT_FALSE(db.lastOpenError().empty());
    EXPECT_FALSE(db.openReadOnly(dir.path() + "missing.db"));

    SqliteDatabase writer;
    ASSERT_TRUE(writer.open(dir.path() + "real.db"));
    ASSERT_TRUE(writer.exec("CREATE TABLE t(x)"));
    ASSERT_TRUE(writer.close());
    ASSERT_TRUE(db.openReadOnly(dir.path() + "real.db"));
    // The same object failed to open twice above, so this shows that a successful open clears the
    // earlier message.
    EXPECT_TRUE(db.lastOpenError().empty());
    EXPECT_FALSE(db.exec("INSERT INTO t VALUES(1)")) << "read only";
    EXPECT_FALSE(db.errorMessage().empty());
}

}  // namespace
