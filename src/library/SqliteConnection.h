#pragma once
// A thin RAII layer over the sqlite3 C API. Every value reaches SQL through
// bound parameters; SQL text is only ever built from constants.
#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QVariant>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

class SqliteConnection;

class SqliteStatement
{
public:
    SqliteStatement(SqliteConnection &connection, const char *sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    // Parameters are numbered from 1, as in SQLite.
    SqliteStatement &bind(int index, qint64 value);
    SqliteStatement &bind(int index, int value) { return bind(index, qint64(value)); }
    SqliteStatement &bind(int index, bool value) { return bind(index, qint64(value ? 1 : 0)); }
    SqliteStatement &bind(int index, const QString &value);
    SqliteStatement &bind(int index, const std::optional<QString> &value);
    SqliteStatement &bind(int index, const std::optional<qint64> &value);
    SqliteStatement &bindNull(int index);
    // Integers, bools, texts and null.
    SqliteStatement &bind(int index, const QVariant &value);

    // Advances; true while a row is available. Throws DatabaseError on failure.
    bool step();
    // Runs a statement that returns no rows.
    void run();
    void reset();

    bool isNull(int column) const;
    qint64 int64(int column) const;
    QString text(int column) const;
    // The column's UTF-8 bytes, valid until the next step or reset.
    QByteArrayView bytes(int column) const;
    std::optional<QString> optionalText(int column) const;

private:
    SqliteConnection &m_connection;
    QByteArray m_sql;
    sqlite3_stmt *m_statement = nullptr;
};

class SqliteConnection
{
public:
    enum class Mode { ReadWriteCreate, ReadWrite, ReadOnly };

    // Opens the file; throws DatabaseError with SQLite's text when it can't.
    SqliteConnection(const QString &path, Mode mode);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    void exec(const char *sql);
    // Runs a single-value query (e.g. a PRAGMA) and returns its first column as text.
    QString queryText(const char *sql);
    qint64 lastInsertRowId() const;
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int changes() const;
    bool isReadOnly() const;
    void setBusyTimeout(int milliseconds);

    sqlite3 *handle() const { return m_db; }
    QString path() const { return m_path; }

    // Raises a DatabaseError for the connection's current error.
    [[noreturn]] void fail(int resultCode, const QString &context = QString()) const;

private:
    friend class SqliteStatement;
    // Prepared statements kept for reuse, one per SQL text: preparing costs more than running
    // the short statements of the app. Taken out while in use, put back reset.
    sqlite3_stmt *takeCachedStatement(const QByteArray &sql);
    void returnStatement(const QByteArray &sql, sqlite3_stmt *statement);

    QHash<QByteArray, sqlite3_stmt *> m_statements;
    sqlite3 *m_db = nullptr;
    QString m_path;
};
