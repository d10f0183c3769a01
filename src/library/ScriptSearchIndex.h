#pragma once
// The home's text search, answered by SQLite on the library's reader thread, so a keystroke costs
// the UI thread nothing that grows with the library.
//
// The index is an FTS5 table (OraScript_search, trigram tokens, case-sensitive, no positions)
// of every active script's lower-cased title and text, keyed by the script's id. Triggers of
// the schema put the id of every script written or deleted into OraScript_searchDirty; before
// each search, and after each commit that touched the scripts, the index takes those scripts
// again (in short write transactions, one per turn of the reader thread, so neither the UI
// thread's writes nor the live list wait long). A database that has scripts but no index yet gets
// it built once, in the background.
//
// The index has no connection of its own: it works through the database it is given, whose
// reader connection it shares, so letting go of the database lets go of every file handle.
//
// A search finds the active scripts whose lower-cased title or text contains the trimmed,
// lower-cased query: a GLOB pattern that the trigram index answers for three characters or
// more, a scan of the lower-cased copies below that. A newer search interrupts an older one;
// only the newest is answered.
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

class AppDatabase;
class SqliteConnection;

class ScriptSearchIndex : public QObject
{
    Q_OBJECT
public:
    using Matches = std::function<void(const QSet<qint64> &ids)>;

    // Keeps the database open while it lives; starts taking the scripts written since the index
    // last took them.
    explicit ScriptSearchIndex(std::shared_ptr<AppDatabase> database, QObject *parent = nullptr);
    ~ScriptSearchIndex() override;

    // Takes the scripts written since the last time into the index (in the background).
    void refresh();
    // `done` runs on this object's thread with the matching ids, unless a newer search started
    // meanwhile or the search failed (logged; the search then finds nothing).
    void search(const QString &query, Matches done);

    // The search itself, on a connection whose index is up to date (tests, benchmarks).
    static QSet<qint64> matchingIds(SqliteConnection &connection, const QString &query);
    // Brings the index up to date on the connection; returns how many scripts it took.
    static int catchUp(SqliteConnection &connection);

private:
    // What the reader thread's work shares with this object; it may outlive it.
    struct Shared;

    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<Shared> m_shared;
};
