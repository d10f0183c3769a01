#pragma once
// Keeps the live script list (summaries, no full texts): queries on the reader
// thread at start and after every commit that touched the scripts. Commits that arrive while a query
// runs are folded into one more query.
#include "library/ScriptSummary.h"

#include <QList>
#include <QObject>
#include <functional>
#include <memory>

class AppDatabase;

class ScriptListWatcher : public QObject
{
    Q_OBJECT
public:
    using ListCallback = std::function<void(const QList<ScriptSummary> &scripts)>;
    using ErrorCallback = std::function<void(const QString &error)>;

    ScriptListWatcher(std::shared_ptr<AppDatabase> database, ListCallback onList, ErrorCallback onError);

    // Runs the first query (on the next turn of the reader thread).
    void start();

private:
    void query();

    std::shared_ptr<AppDatabase> m_database;
    ListCallback m_onList;
    ErrorCallback m_onError;
    bool m_running = false;
    bool m_dirty = false;
};
