/*
 * Turns the loosely typed rows of a pulled page into checked PulledScriptRow values.
 * readPulledPage takes each column through requiredText, requiredTime or isPresent, and one
 * unreadable required column throws away the whole page. The set of known uuids travels in and
 * out, so that the next page can tell new scripts from those already seen.
 */
#include "account/PulledScriptRow.h"

#include "account/ScriptSyncService.h"

#include <QVariantMap>

namespace {
QString requiredText(const QVariantMap &row, const char *column)
{
    const QVariant value = row.value(QLatin1String(column));
    // Checks the type rather than converting: a missing column, a JSON null or a number is
    // refused, while an empty string passes.
    if (value.typeId() != QMetaType::QString)
        throw SyncRowError(QStringLiteral("Remote script %1 has no text in \"%2\"")
                               .arg(row.value(QStringLiteral("id")).toString(), QLatin1String(column)));
    return value.toString();
}

QDateTime requiredTime(const QVariantMap &row, const char *column)
{
    const QDateTime time = parseSyncTimestamp(requiredText(row, column));
    if (!time.isValid())
        throw SyncRowError(QStringLiteral("Remote script %1 has no time in \"%2\"")
                               .arg(row.value(QStringLiteral("id")).toString(), QLatin1String(column)));
    return time;
}

bool isPresent(const QVariant &value)
{
    return value.isValid() && !value.isNull();
}
} // namespace

// knownUuids is taken by value, so the caller's set is unchanged when a row throws.
PulledPage readPulledPage(const QVariantList &page, QSet<QString> knownUuids)
{
    PulledPage read;
    read.rows.reserve(page.size());
    for (const QVariant &value : page) {
        // An entry that is not an object becomes an empty map and fails at "id".
        const QVariantMap row = value.toMap();
        PulledScriptRow pulled;
        pulled.uuid = requiredText(row, "id");
        pulled.updatedAt = requiredTime(row, "updated_at");
        const QString key = pulled.uuid.toLower();
        // Only the first row of an unknown uuid must have "created_at". A second row with the same
        // uuid, even in other letter case, finds it in the set and leaves createdAt unset.
        if (!knownUuids.contains(key)) {
            pulled.createdAt = requiredTime(row, "created_at");
            knownUuids.insert(key);
        }
        pulled.title = requiredText(row, "title");
        pulled.content = requiredText(row, "content");
        const QVariant description = row.value(QStringLiteral("description"));
        pulled.description = isPresent(description) ? description.toString() : QString();
        const QVariant tags = row.value(QStringLiteral("tags"));
        pulled.tags = isPresent(tags) ? tags.toStringList() : QStringList();
        const QVariant wordCount = row.value(QStringLiteral("word_count"));
        pulled.wordCount = isPresent(wordCount) ? wordCount.toLongLong() : 0;
        const QVariant deleted = row.value(QStringLiteral("is_deleted"));
        pulled.isDeleted = isPresent(deleted) && deleted.toBool();
        read.rows.append(std::move(pulled));
    }
    read.knownUuids = std::move(knownUuids);
    return read;
}
