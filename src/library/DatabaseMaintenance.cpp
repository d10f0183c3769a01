#include "library/DatabaseMaintenance.h"

#include "core/Log.h"
#include "core/PreferencesStore.h"
#include "library/AppDatabase.h"
#include "library/DemoScripts.h"
#include "library/ScriptCollection.h"
#include "library/ScriptRecords.h"

#include <algorithm>
#include <cstring>

namespace {
qint64 storedUpdatedAt(AppDatabase &database, qint64 id)
{
    SqliteStatement statement(database.connection(), "SELECT updatedAt FROM OraScript WHERE id = ?1");
    statement.bind(1, id);
    return statement.step() && !statement.isNull(0) ? statement.int64(0) : 0;
}

bool isLegacyDemoUuid(QByteArrayView uuid)
{
    const QString text = QString::fromUtf8(uuid);
    return legacyChineseDemoUuids().contains(text) || legacyEnglishDemoUuids().contains(text);
}

bool isBlank(QByteArrayView uuid)
{
    // The common case, a real uuid, is settled by its first byte without decoding.
    if (!uuid.isEmpty() && uchar(uuid.front()) < 0x80 && QChar::isLetterOrNumber(uchar(uuid.front())))
        return false;
    return QString::fromUtf8(uuid).trimmed().isEmpty();
}

bool mayBeLegacy(QByteArrayView uuid)
{
    return uuid.startsWith("default-") || uuid.startsWith("00000000-0000-4000-a000-00000000000");
}

bool matchesDemo(const OraScript &script, const DemoScriptText &demo)
{
    return script.title == demo.title && (script.description == demo.description || script.tags == demo.tags);
}

// Whether a stored script (deleted ones included) already is this demo: by title with its
// description or tags, or by a text the demo has had. The flag lives in the preferences, which
// can be lost; the demos themselves are the sure sign that seeding already ran.
bool libraryHoldsDemo(const QList<OraScript> &stored, const DemoScriptText &demo)
{
    return std::any_of(stored.cbegin(), stored.cend(), [&](const OraScript &script) {
        return matchesDemo(script, demo) || demo.earlierContents.contains(script.content);
    });
}

void throwIfFailed(bool ok, PreferencesStore &preferences)
{
    if (!ok)
        throw std::runtime_error(preferences.error().toStdString());
}
} // namespace

void repairScripts(AppDatabase &database, const NowFunction &now)
{
    struct Reidentify {
        qint64 id;
        QString uuid;
        bool undelete; // legacy demos are also revived and marked changed now
    };
    QList<qint64> toDelete;
    QList<Reidentify> toStore;

    // Sorted by uuid (the unique index gives that order for free), so the
    // scripts sharing a uuid are neighbours and no lookup table is needed.
    // A fresh uuid never equals a stored one, so the scripts that get one drop out here.
    SqliteStatement rows(database.connection(), "SELECT id, uuid FROM OraScript ORDER BY uuid, id");
    QByteArray groupUuid;
    qint64 groupWinner = 0;
    bool inGroup = false;
    while (rows.step()) {
        const qint64 id = rows.int64(0);
        if (rows.isNull(1)) {
            toStore.append({id, newScriptUuid(), false});
            continue;
        }
        const QByteArrayView uuid = rows.bytes(1);
        if (mayBeLegacy(uuid) && isLegacyDemoUuid(uuid)) {
            toStore.append({id, newScriptUuid(), true});
            continue;
        }
        if (isBlank(uuid)) {
            toStore.append({id, newScriptUuid(), false});
            continue;
        }
        if (inGroup && uuid == groupUuid) {
            // Later updatedAt wins; on a tie the higher id. Dates are read only for these rare rows.
            const qint64 rowUpdated = storedUpdatedAt(database, id);
            const qint64 winnerUpdated = storedUpdatedAt(database, groupWinner);
            if (rowUpdated > winnerUpdated || (rowUpdated == winnerUpdated && id > groupWinner)) {
                toDelete.append(groupWinner);
                groupWinner = id;
            } else {
                toDelete.append(id);
            }
            continue;
        }
        groupUuid.resize(uuid.size()); // keeps its capacity: no allocation per script
        std::memcpy(groupUuid.data(), uuid.data(), size_t(uuid.size()));
        groupWinner = id;
        inGroup = true;
    }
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
            statement.reset();
            statement.bind(1, change.id).bind(2, change.uuid);
            if (change.undelete)
                statement.bind(3, nowMicros);
            statement.run();
        }
        scriptsCollection(database).deleteIds(toDelete);
    });
    if (!toDelete.isEmpty())
        logWarning(QStringLiteral("Removed %1 duplicate scripts by uuid").arg(toDelete.size()));
}

void syncDemoScripts(AppDatabase &database)
{
    const DemoScriptText &chinese = chineseDemoScript();
    const DemoScriptText &english = englishDemoScript();
    // Demos are found by title; only those rows are read in full.
    // The unary plus keeps the planner on the title index rather than the much wider isDeleted one.
    static constexpr const char *clause = "title IN (?, ?) AND +isDeleted = 0";
    const QList<OraScript> candidates =
        ScriptCollection::readWhere(database.connection(), ScriptCondition{clause, {chinese.title, english.title}});

    QList<OraScript> refreshed;
    for (const OraScript &script : candidates) {
        const DemoScriptText *demo = matchesDemo(script, chinese)   ? &chinese
                                     : matchesDemo(script, english) ? &english
                                                                    : nullptr;
        if (!demo || script.content == demo->content)
            continue;
        const bool unedited = demo->earlierContents.contains(script.content) ||
                              knownDemoDigests().contains(contentDigest(script.content));
        if (!unedited)
            continue;
        OraScript updated = script;
        updated.title = demo->title;
        updated.description = demo->description;
        updated.content = demo->content;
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
    const bool seeded = preferences.getBool(QLatin1String(defaultScriptsFlagKey)).value_or(false);
    if (seeded && scriptsCollection(database).count() >= 1)
        return;

    const DemoScriptText &chineseDemo = chineseDemoScript();
    const DemoScriptText &englishDemo = englishDemoScript();
    // Only the rows that can be demos are read: by title or by a demo text.
    QByteArray clause = "title IN (?, ?)";
    QVariantList values{chineseDemo.title, englishDemo.title};
    for (const DemoScriptText *demo : {&chineseDemo, &englishDemo}) {
        for (const QString &text : demo->earlierContents) {
            clause += " OR content = ?";
            values << text;
        }
    }
    const QList<OraScript> stored =
        ScriptCollection::readWhere(database.connection(), ScriptCondition{clause.constData(), values});

    const QDateTime created = now().toUTC();
    auto demoScript = [](const DemoScriptText &demo, const QDateTime &at) {
        OraScript script = createScript(demo.content, demo.description, demo.title, demo.tags, at);
        script.wordCount = demo.content.size();
        return script;
    };
    // One second apart, so the English demo heads the newest-first list.
    QList<OraScript> missing;
    if (!libraryHoldsDemo(stored, chineseDemo))
        missing.append(demoScript(chineseDemo, created));
    if (!libraryHoldsDemo(stored, englishDemo))
        missing.append(demoScript(englishDemo, created.addSecs(1)));
    if (!missing.isEmpty())
        database.writeTxn([&] { scriptsCollection(database).putAll(missing); });

    throwIfFailed(preferences.setBool(QLatin1String(defaultScriptsFlagKey), true), preferences);
    logDebug(QStringLiteral("Created default demo scripts"));
}

void runDatabaseMaintenance(AppDatabase &database, PreferencesStore &preferences, const NowFunction &now)
{
    try {
        debugLogSink(QStringLiteral("💾 [Database] Repairing scripts..."));
        repairScripts(database, now);
        debugLogSink(QStringLiteral("💾 [Database] Scripts repaired."));
        debugLogSink(QStringLiteral("💾 [Database] Syncing demo scripts..."));
        syncDemoScripts(database);
        debugLogSink(QStringLiteral("💾 [Database] Demo scripts synced."));
        debugLogSink(QStringLiteral("💾 [Database] Creating default scripts..."));
        createDefaultScripts(database, preferences, now);
        debugLogSink(QStringLiteral("💾 [Database] Default scripts created."));
    } catch (const DatabaseError &error) {
        logError(QStringLiteral("Maintenance error"), std::nullopt, error.message());
    } catch (const std::exception &error) {
        logError(QStringLiteral("Maintenance error"), std::nullopt, QString::fromUtf8(error.what()));
    }
}

void resetDefaultScriptsFlag(PreferencesStore &preferences)
{
    try {
        throwIfFailed(preferences.remove(QLatin1String(defaultScriptsFlagKey)), preferences);
    } catch (const std::exception &error) {
        logError(QStringLiteral("Failed to reset default scripts flag"), std::nullopt, QString::fromUtf8(error.what()));
    }
}
