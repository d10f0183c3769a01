/*
 * Puts the stored scripts in order: gives rows without a usable uuid a new one, removes
 * duplicates, brings unedited demo scripts up to date and creates the demos when they are due.
 * runDatabaseMaintenance calls the three steps in that order. Each step that finds work writes in
 * a transaction of its own, so what an earlier step committed stays when a later one throws, and
 * the steps after the failing one are skipped. A preferences flag records that the demos were
 * created.
 */
#include "scripts/DatabaseMaintenance.h"

#include "core/Log.h"
#include "core/PreferencesStore.h"
#include "scripts/AppDatabase.h"
#include "scripts/DemoScripts.h"
#include "scripts/ScriptCollection.h"
#include "scripts/ScriptRecords.h"

#include <QHash>
#include <QSet>

namespace {
struct IdentityRow
{
    qint64 id;
    std::optional<QString> uuid;
    qint64 updatedAtMicros;
};

// Only what the repair looks at: reading whole scripts of a large library would be wasted work.
QList<IdentityRow> readIdentities(AppDatabase &database)
{
    SqliteStatement statement(database.connection(), "SELECT id, uuid, updatedAt FROM OraScript ORDER BY id");
    QList<IdentityRow> rows;
    // A missing updatedAt is read as 0, so among duplicates such a row loses to one with a later
    // time.
    while (statement.step())
        rows.append({statement.int64(0), statement.optionalText(1), statement.isNull(2) ? 0 : statement.int64(2)});
    return rows;
}

bool isLegacyDemoUuid(const std::optional<QString> &uuid)
{
    return uuid && (legacyChineseDemoUuids().contains(*uuid) || legacyEnglishDemoUuids().contains(*uuid));
}

// The title has to match, but only one of description and tags, so a demo is still recognised when
// one of those two differs.
bool matchesDemo(const OraScript &script, const DemoScriptSpec &demo)
{
    return script.title == demo.title && (script.description == demo.description || script.tags == demo.tags);
}

// Turns the store's boolean result into an exception, so that a failed preference write reaches
// the catch blocks of the callers like a database error does.
void throwIfFailed(bool ok, PreferencesStore &preferences)
{
    if (!ok)
        throw std::runtime_error(preferences.error().toStdString());
}
} // namespace

void repairScripts(AppDatabase &database, const NowFunction &now)
{
    const QList<IdentityRow> rows = readIdentities(database);
    if (rows.isEmpty())
        return;

    struct Reidentify
    {
        qint64 id;
        QString uuid;
        bool undelete; // legacy demos are also revived and marked changed now
    };
    QHash<QString, IdentityRow> byUuid;
    QSet<qint64> toDelete;
    QList<Reidentify> toStore;

    // Works on a copy of each row because its uuid may be replaced. A legacy demo gets its new
    // uuid before the duplicate check, so two rows with the same legacy uuid both survive as
    // separate scripts.
    for (IdentityRow row : rows) {
        if (isLegacyDemoUuid(row.uuid)) {
            row.uuid = newScriptUuid();
            toStore.append({row.id, *row.uuid, true});
        }
        if (row.uuid && !row.uuid->trimmed().isEmpty()) {
            auto existing = byUuid.find(*row.uuid);
            if (existing == byUuid.end()) {
                byUuid.insert(*row.uuid, row);
                continue;
            }
            // The later update wins, and the higher id on a tie. Rows 1 and 2 with times 10 and 20
            // keep row 2; with equal times row 2 is kept too. The winner replaces the map entry,
            // so a third duplicate is compared with it.
            const bool rowWins = row.updatedAtMicros > existing->updatedAtMicros
                || (row.updatedAtMicros == existing->updatedAtMicros && row.id > existing->id);
            if (rowWins) {
                toDelete.insert(existing->id);
                *existing = row;
            } else {
                toDelete.insert(row.id);
            }
        } else {
            toStore.append({row.id, newScriptUuid(), false});
        }
    }
    // A table in good order causes no write transaction.
    if (toStore.isEmpty() && toDelete.isEmpty())
        return;

    const qint64 nowMicros = toStoredMicros(now());
    database.writeTxn([&] {
        database.markChanged(QStringLiteral("OraScript"));
        SqliteStatement reidentify(database.connection(),
                                   "UPDATE OraScript SET uuid = ?2, isPersisted = 1 WHERE id = ?1");
        SqliteStatement revive(database.connection(),
                               "UPDATE OraScript SET uuid = ?2, isDeleted = 0, updatedAt = ?3, isPersisted = 1 "
                               "WHERE id = ?1");
        for (const Reidentify &change : toStore) {
            SqliteStatement &statement = change.undelete ? revive : reidentify;
            // SQLite accepts new bindings only after a statement that has run is reset. The third
            // parameter exists only in the revive statement, so the time is bound for that one
            // alone.
            statement.reset();
            statement.bind(1, change.id).bind(2, change.uuid);
            if (change.undelete)
                statement.bind(3, nowMicros);
            statement.run();
        }
        scriptsCollection(database).deleteIds(toDelete.values());
    });
    if (!toDelete.isEmpty())
        logWarning(QStringLiteral("Removed %1 duplicate scripts by uuid").arg(toDelete.size()));
}

void syncDemoScripts(AppDatabase &database)
{
    const DemoScriptSpec &chinese = chineseDemoScript();
    const DemoScriptSpec &english = englishDemoScript();
    // Demos are found by title; only those rows are read in full.
    static constexpr const char *clause = "isDeleted = 0 AND title IN (?, ?)";
    const QList<OraScript> candidates = ScriptCollection::readWhere(
        database.connection(), ScriptCondition{clause, {chinese.title, english.title}});

    QList<OraScript> refreshed;
    for (const OraScript &script : candidates) {
        const DemoScriptSpec *demo = matchesDemo(script, chinese) ? &chinese
            : matchesDemo(script, english)                         ? &english
                                                                   : nullptr;
        // Only the content decides whether a refresh is needed; a demo with current content is
        // left alone even if its description or tags differ.
        if (!demo || script.content == demo->content)
            continue;
        // Content counts as unedited when it equals an earlier demo text or its digest is known.
        // Anything else is taken for the user's own work and is not overwritten.
        const bool unedited = demo->earlierContents.contains(script.content)
            || knownDemoDigests().contains(contentDigest(script.content));
        if (!unedited)
            continue;
        OraScript updated = script;
        updated.title = demo->title;
        updated.description = demo->description;
        updated.content = demo->content;
        // This is the length in UTF-16 units, the same measure createDefaultScripts stores for new
        // demos.
        updated.wordCount = demo->content.size();
        updated.tags = demo->tags;
        refreshed.append(updated);
    }
    if (refreshed.isEmpty())
        return;
    database.writeTxn([&] { scriptsCollection(database).putAll(refreshed); });
    logDebug(QStringLiteral("Synced %1 demo scripts").arg(refreshed.size()));
}

void createDefaultScripts(AppDatabase &database, PreferencesStore &preferences, const NowFunction &now)
{
    // An unreadable or absent flag counts as not seeded. The demos are created when the flag is
    // unset or when the collection counts no scripts, so an emptied library gets them again even
    // with the flag set.
    const bool seeded = preferences.getBool(QLatin1String(defaultScriptsFlagKey)).value_or(false);
    if (seeded && scriptsCollection(database).count() >= 1)
        return;

    const QDateTime created = now().toUTC();
    auto demoScript = [](const DemoScriptSpec &demo, const QDateTime &at) {
        OraScript script = createScript(demo.content, demo.description, demo.title, demo.tags, at);
        script.wordCount = demo.content.size();
        return script;
    };
    // One second apart, so the English demo heads the newest-first list.
    const OraScript chinese = demoScript(chineseDemoScript(), created);
    const OraScript english = demoScript(englishDemoScript(), created.addSecs(1));
    database.writeTxn([&] { scriptsCollection(database).putAll({chinese, english}); });

    // Set only after the scripts are committed. If that transaction throws, the flag stays unset
    // and the next run tries again.
    throwIfFailed(preferences.setBool(QLatin1String(defaultScriptsFlagKey), true), preferences);
    logDebug(QStringLiteral("Created default demo scripts"));
}

// Database and standard exceptions are logged and end here, so the caller is not told that a step
// failed.
void runDatabaseMaintenance(AppDatabase &database, PreferencesStore &preferences, const NowFunction &now)
{
    try {
        debugLogSink(QStringLiteral("💾 [Isar] Repairing scripts..."));
        repairScripts(database, now);
        debugLogSink(QStringLiteral("💾 [Isar] Scripts repaired."));
        debugLogSink(QStringLiteral("💾 [Isar] Syncing demo scripts..."));
        syncDemoScripts(database);
        debugLogSink(QStringLiteral("💾 [Isar] Demo scripts synced."));
        debugLogSink(QStringLiteral("💾 [Isar] Creating default scripts..."));
        createDefaultScripts(database, preferences, now);
        debugLogSink(QStringLiteral("💾 [Isar] Default scripts created."));
    } catch (const DatabaseError &error) {
        logError(QStringLiteral("Maintenance error"), std::nullopt, error.message());
    } catch (const std::exception &error) {
        logError(QStringLiteral("Maintenance error"), std::nullopt, QString::fromUtf8(error.what()));
    }
}

// With the flag gone, the next createDefaultScripts run adds the demos even if the library already
// has scripts. A failure is logged and leaves the caller unaffected.
void resetDefaultScriptsFlag(PreferencesStore &preferences)
{
    try {
        throwIfFailed(preferences.remove(QLatin1String(defaultScriptsFlagKey)), preferences);
    } catch (const std::exception &error) {
        logError(QStringLiteral("Failed to reset default scripts flag"), std::nullopt, QString::fromUtf8(error.what()));
    }
}
