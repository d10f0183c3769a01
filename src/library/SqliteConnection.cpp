/*
 * Wraps a sqlite3 handle and its prepared statements, turning SQLite's failures into DatabaseError
 * and reusing compiled SQL. A statement takes its compiled form out of the connection's cache or
 * prepares it, is bound, stepped and read, and goes back to the cache when destroyed. The
 * connection therefore has to outlive its statements, and columns are read only after step() has
 * returned true.
 */
#include "library/SqliteConnection.h"

#include "library/DatabaseError.h"

#include <sqlite3.h>

// SQLITE_OPEN_NOMUTEX leaves out SQLite's own locking of the connection, so two threads must not
// use it at the same time.
SqliteConnection::SqliteConnection(const QString &path, Mode mode) : m_path(path)
{
    int flags = (mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    if (mode == Mode::ReadWriteCreate)
        flags |= SQLITE_OPEN_CREATE;
    const QByteArray utf8 = path.toUtf8();
    const int rc = sqlite3_open_v2(utf8.constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
        // SQLite usually hands out a handle even when opening fails. The destructor does not run
        // after a throwing constructor, so it is closed here, once its message has been copied.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw DatabaseError(QStringLiteral("Unable to open database %1: %2").arg(path, message), rc);
    }
    // Later errors carry detail above the low byte, so callers compare code & 0xff:
    // SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is 5, SQLITE_BUSY.
    sqlite3_extended_result_codes(m_db, 1);
}

SqliteConnection::~SqliteConnection()
{
    for (sqlite3_stmt *statement : std::as_const(m_statements))
        sqlite3_finalize(statement);
    // v2 defers the close until the last statement is finalised.
    if (m_db)
        sqlite3_close_v2(m_db);
}

// Gives null when nothing is cached for the text. Taking the entry out keeps two live statements
// with the same SQL from sharing one cursor and its bindings.
sqlite3_stmt *SqliteConnection::takeCachedStatement(const QByteArray &sql)
{
    return m_statements.take(sql);
}

void SqliteConnection::returnStatement(const QByteArray &sql, sqlite3_stmt *statement)
{
    // The texts are the app's own few queries; a bound keeps odd callers from growing it.
    static constexpr qsizetype maxCachedStatements = 64;
    // The result repeats the error of the last step, which step() has already raised, so it is
    // ignored. Resetting also ends the read that an unfinished query keeps open.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    // The text is already present when two statements with the same SQL were alive together; the
    // second to come back is finalized.
    if (m_statements.contains(sql) || m_statements.size() >= maxCachedStatements) {
        sqlite3_finalize(statement);
        return;
    }
    m_statements.insert(sql, statement);
}

// The message is the connection's latest one, so this has to be called before another SQLite call
// replaces it.
void SqliteConnection::fail(int resultCode, const QString &context) const
{
    QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(resultCode));
    if (!context.isEmpty())
        message = context + QStringLiteral(": ") + message;
    throw DatabaseError(message, resultCode);
}

// Takes several statements separated by semicolons and stops at the first failure. Those before it
// keep their effect unless the caller rolls back a transaction around them.
void SqliteConnection::exec(const char *sql)
{
    char *error = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString message = error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(error);
        throw DatabaseError(message, sqlite3_extended_errcode(m_db));
    }
}

// Returns a null string both for no row and for a NULL value.
QString SqliteConnection::queryText(const char *sql)
{
    SqliteStatement statement(*this, sql);
    return statement.step() ? statement.text(0) : QString();
}

qint64 SqliteConnection::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int SqliteConnection::changes() const
{
    return sqlite3_changes(m_db);
}

bool SqliteConnection::isReadOnly() const
{
    return sqlite3_db_readonly(m_db, "main") == 1;
}

void SqliteConnection::setBusyTimeout(int milliseconds)
{
    sqlite3_busy_timeout(m_db, milliseconds);
}

SqliteStatement::SqliteStatement(SqliteConnection &connection, const char *sql) : m_connection(connection), m_sql(sql)
{
    m_statement = connection.takeCachedStatement(m_sql);
    if (m_statement)
        return;
    const int rc = sqlite3_prepare_v2(connection.handle(), sql, -1, &m_statement, nullptr);
    // A failed prepare leaves m_statement null, so throwing from the constructor leaks nothing.
    if (rc != SQLITE_OK)
        connection.fail(rc);
}

SqliteStatement::~SqliteStatement()
{
    if (m_statement)
        m_connection.returnStatement(m_sql, m_statement);
}

SqliteStatement &SqliteStatement::bind(int index, qint64 value)
{
    const int rc = sqlite3_bind_int64(m_statement, index, value);
    if (rc != SQLITE_OK)
        m_connection.fail(rc);
    return *this;
}

SqliteStatement &SqliteStatement::bind(int index, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is gone when this
    // returns.
    const int rc = sqlite3_bind_text(m_statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        m_connection.fail(rc);
    return *this;
}

SqliteStatement &SqliteStatement::bind(int index, const std::optional<QString> &value)
{
    return value ? bind(index, *value) : bindNull(index);
}

SqliteStatement &SqliteStatement::bind(int index, const std::optional<qint64> &value)
{
    return value ? bind(index, *value) : bindNull(index);
}

SqliteStatement &SqliteStatement::bindNull(int index)
{
    const int rc = sqlite3_bind_null(m_statement, index);
    if (rc != SQLITE_OK)
        m_connection.fail(rc);
    return *this;
}

// The type picks the storage: true is bound as the integer 1, while a type not listed, such as a
// double, is bound as its text.
SqliteStatement &SqliteStatement::bind(int index, const QVariant &value)
{
    if (value.isNull())
        return bindNull(index);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return bind(index, value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return bind(index, value.toLongLong());
    default:
        return bind(index, value.toString());
    }
}

// Any result other than a row or the end throws, including a busy database or an interrupted
// query.
bool SqliteStatement::step()
{
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    m_connection.fail(rc);
}

// Steps to the end, since one step would leave a statement that yields rows unfinished; the rows
// are dropped.
void SqliteStatement::run()
{
    while (step()) {
    }
}

// Needed before binding again once the statement has been stepped. Old values are cleared as well,
// so a parameter not bound again is NULL.
void SqliteStatement::reset()
{
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

bool SqliteStatement::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

qint64 SqliteStatement::int64(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

QString SqliteStatement::text(int column) const
{
    // The text is fetched before its size, because fetching may convert the value and so change
    // its byte count.
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    const int size = sqlite3_column_bytes(m_statement, column);
    return data ? QString::fromUtf8(data, size) : QString();
}

// Points into SQLite's own buffer without a copy; a NULL column gives an empty view.
QByteArrayView SqliteStatement::bytes(int column) const
{
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return data ? QByteArrayView(data, sqlite3_column_bytes(m_statement, column)) : QByteArrayView();
}

// Keeps NULL apart from an empty text, which comes back as a set value.
std::optional<QString> SqliteStatement::optionalText(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return text(column);
}
