#pragma once
// The home's text search, answered by SQLite on a thread of its own, so a keystroke costs the UI
// thread nothing that grows with the library.
//
// The index is an FTS5 table (OraScript_search, trigram tokens, case-sensitive, no positions)
// of every active script's lower-cased title and text, keyed by the script's id. Triggers of
// the schema put the id of every script written or deleted into OraScript_searchDirty; before
// each search, and after each commit that touched the scripts, the index takes those scripts
// again (in short write transactions, so the UI thread's writes never wait long). A database
// that has scripts but no index yet gets it built once, in the background.
//
// A search finds the active scripts whose lower-cased title or text contains the trimmed,
// lower-cased query: a GLOB pattern that the trigram index answers for three characters or
// more, a scan of the lower-cased copies below that. A newer search interrupts an older one;
// only the newest is answered.
#include <QObject>
#include <QSet>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class SqliteConnection;

class ScriptSearchIndex : public QObject
{
    Q_OBJECT
public:
    using Matches = std::function<void(const QSet<qint64> &ids)>;

    // Opens its own connection to the database file on its thread.
    explicit ScriptSearchIndex(const QString &databasePath, QObject *parent = nullptr);
    ~ScriptSearchIndex() override;

    // Takes the scripts written since the last time into the index (in the background).
    void refresh();
    // `done` runs on this object's thread with the matching ids, unless a newer search started
    // meanwhile or the index failed (logged; the search then finds nothing).
    void search(const QString &query, Matches done);

    // The search itself, on a connection whose index is up to date (tests, benchmarks).
    static QSet<qint64> matchingIds(SqliteConnection &connection, const QString &query);
    // Brings the index up to date on the connection; returns how many scripts it took.
    static int catchUp(SqliteConnection &connection);

private:
    struct Request {
        quint64 generation = 0;
        QString query;
        Matches done;
    };
    void run();
    void deliver(quint64 generation, const QSet<qint64> &ids, const Matches &done);

    QString m_path;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<Request> m_pending;
    bool m_refresh = true;
    bool m_stopping = false;
    // The newest search; the running one checks it to give way.
    std::atomic<quint64> m_generation{0};
    std::thread m_thread;
};
