#pragma once
// The one open database of the app: a write connection on the UI thread and a
// reader thread with its own connection for the heavier queries (the live
// list), so those never hold up a frame. WAL lets the reader see every
// committed transaction while the UI thread writes.
#include "library/DatabaseError.h"
#include "library/SqliteConnection.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class DatabaseReader;

class AppDatabase : public QObject
{
    Q_OBJECT
public:
    struct Options {
        // How long a statement waits for another connection's lock.
        int busyTimeoutMs = 3000;
        // Opens the write connection (read-write, creating the file) unless set; tests put in
        // a connection in the state they need.
        std::function<std::unique_ptr<SqliteConnection>(const QString &path)> openConnection;
    };

    // Opens (creating when missing) the database file in the directory and
    // brings its tables into shape. Throws DatabaseError; nothing on disk is
    // removed or rewritten when the file turns out unusable.
    static std::unique_ptr<AppDatabase> open(const QString &directory, const Options &options);
    ~AppDatabase() override;

    QString path() const { return m_path; }
    SqliteConnection &connection() { return *m_connection; }

    // Runs the work in one write transaction: committed when it returns,
    // rolled back when it throws. Watchers of every collection the work
    // touched hear of it after the commit.
    template<typename F>
    auto writeTxn(F &&work) -> decltype(work())
    {
        beginWrite();
        using Result = decltype(work());
        if constexpr (std::is_void_v<Result>) {
            try {
                work();
                commitWrite();
            } catch (...) {
                rollbackWrite();
                throw;
            }
            notifyCommitted();
        } else {
            std::optional<Result> result;
            try {
                result.emplace(work());
                commitWrite();
            } catch (...) {
                rollbackWrite();
                throw;
            }
            notifyCommitted();
            return std::move(*result);
        }
    }

    bool inWriteTransaction() const { return m_inWrite; }
    // Whether a read found the file damaged (SQLite: corrupt, not a database) after it opened.
    bool damageFound() const { return m_damageFound.load(); }
    // Called by collection writes; throws when no write transaction is open.
    void markChanged(const QString &collection);

    // Runs the work on the reader thread; `done` runs later on this object's
    // thread with the result or the error text, unless `context` is gone by then.
    template<typename T>
    void readAsync(QObject *context, std::function<T(SqliteConnection &)> work,
                   std::function<void(std::optional<T> result, const QString &error)> done)
    {
        auto result = std::make_shared<std::optional<T>>();
        auto error = std::make_shared<QString>();
        postRead([work = std::move(work), result,
                  error](SqliteConnection &connection) { result->emplace(work(connection)); },
                 error,
                 [context = QPointer<QObject>(context), done = std::move(done), result, error]() {
                     if (context)
                         done(std::move(*result), *error);
                 });
    }

signals:
    void collectionChanged(const QString &collection);

private:
    AppDatabase(const QString &path, std::unique_ptr<SqliteConnection> connection, const Options &options);
    void beginWrite();
    void commitWrite();
    void rollbackWrite();
    void notifyCommitted();
    void postRead(std::function<void(SqliteConnection &)> work, std::shared_ptr<QString> error,
                  std::function<void()> finished);

    QString m_path;
    Options m_options;
    std::unique_ptr<SqliteConnection> m_connection;
    bool m_inWrite = false;
    std::atomic<bool> m_damageFound{false};
    QSet<QString> m_touched;
    QThread m_readerThread;
    DatabaseReader *m_reader = nullptr;
};
