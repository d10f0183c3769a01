#pragma once
// Reads and writes the OraScript collection for the app; each write is one transaction.
#include "library/OraScript.h"

#include <functional>
#include <memory>
#include <optional>

class AppDatabase;

class ScriptRepository
{
public:
    using NowFunction = std::function<QDateTime()>;

    // resetFlag runs after clearLocalScripts so the demos are seeded again at the next start.
    ScriptRepository(std::shared_ptr<AppDatabase> database, std::function<void()> resetDefaultScriptsFlag,
                     NowFunction now);

    std::shared_ptr<AppDatabase> database() const { return m_database; }

    // Returns the id the database assigned, or the script's own id.
    qint64 insertScript(const OraScript &script);
    // Inserts, or replaces the stored script with the same id.
    void saveScript(const OraScript &script);
    // Marks the script deleted (it stays stored for the sync); false when there is none.
    bool softDeleteScript(qint64 id);
    // The stored script unless it is missing or deleted.
    std::optional<OraScript> findActiveScript(qint64 id) const;
    // Removes every script, deleted ones included, and clears the demo flag.
    void clearLocalScripts();

private:
    std::shared_ptr<AppDatabase> m_database;
    std::function<void()> m_resetDefaultScriptsFlag;
    NowFunction m_now;
};
