// Prepared statements are kept per connection and reused: a reused statement starts
// unbound and from its first row, also after a failure, and one text may run nested.
#include "library/DatabaseError.h"
#include "library/SqliteConnection.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(SqliteStatementReuse, AReusedStatementStartsFreshAndNestedUseWorks)
{
    QTemporaryDir dir;
    SqliteConnection connection(dir.filePath("reuse.sqlite"), SqliteConnection::Mode::ReadWriteCreate);
    connection.exec("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT UNIQUE)");
    const char *insert = "INSERT INTO t (id, name) VALUES (?1, ?2)";
    const char *select = "SELECT name FROM t WHERE id >= ?1 ORDER BY id";
    for (int id = 1; id <= 3; ++id)
        SqliteStatement(connection, insert).bind(1, id).bind(2, QStringLiteral("n%1").arg(id)).run();

    // A failed run (unique name) leaves the statement usable for the next caller.
    EXPECT_THROW(SqliteStatement(connection, insert).bind(1, 9).bind(2, QStringLiteral("n1")).run(), DatabaseError);
    SqliteStatement(connection, insert).bind(1, 4).bind(2, QStringLiteral("n4")).run();

    // The outer query is mid-way when the same text runs inside it.
    QStringList seen;
    {
        SqliteStatement outer(connection, select);
        outer.bind(1, 3);
        while (outer.step()) {
            seen << outer.text(0);
            SqliteStatement inner(connection, select);
            inner.bind(1, 1);
            ASSERT_TRUE(inner.step());
            EXPECT_EQ(inner.text(0), "n1");
        }
    }
    EXPECT_EQ(seen, (QStringList{"n3", "n4"}));

    // Unbound again: a parameter left out reads as null, not as the last value.
    SqliteStatement again(connection, select);
    EXPECT_FALSE(again.step());
}
