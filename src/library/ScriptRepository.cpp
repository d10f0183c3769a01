/*
 * Wraps each change to the scripts in AppDatabase::writeTxn, as ScriptCollection requires, while
 * findActiveScript reads without one. A deletion by id only marks the record, so reads here must
 * filter on isDeleted.
 */
#include "library/ScriptRepository.h"

#include "library/AppDatabase.h"
#include "library/ScriptCollection.h"

ScriptRepository::ScriptRepository(std::shared_ptr<AppDatabase> database, std::function<void()> resetDefaultScriptsFlag,
                                   NowFunction now)
    : m_database(std::move(database)), m_resetDefaultScriptsFlag(std::move(resetDefaultScriptsFlag)),
      m_now(std::move(now))
{
}

qint64 ScriptRepository::insertScript(const OraScript &script)
{
    return m_database->writeTxn([&] { return scriptsCollection(*m_database).put(script); });
}

void ScriptRepository::saveScript(const OraScript &script)
{
    m_database->writeTxn([&] { scriptsCollection(*m_database).put(script); });
}

bool ScriptRepository::softDeleteScript(qint64 id)
{
    // The read and the write share one transaction: put replaces the whole record, so a change
    // committed between them would be overwritten.
    return m_database->writeTxn([&] {
        auto scripts = scriptsCollection(*m_database);
        std::optional<OraScript> script = scripts.get(id);
        if (!script)
            return false;
        script->isDeleted = true;
        // The new time makes the deletion count as a change for the sync.
        script->updatedAt = m_now().toUTC();
        scripts.put(*script);
        return true;
    });
}

std::optional<OraScript> ScriptRepository::findActiveScript(qint64 id) const
{
    std::optional<OraScript> script = scriptsCollection(*m_database).get(id);
    if (script && script->isDeleted)
        return std::nullopt;
    return script;
}

void ScriptRepository::clearLocalScripts()
{
    m_database->writeTxn([&] { scriptsCollection(*m_database).clear(); });
    // Reached only after the transaction succeeded, since a throw skips it. The test matters
    // because calling an empty std::function throws.
    if (m_resetDefaultScriptsFlag)
        m_resetDefaultScriptsFlag();
}
