/*
 * Copies, compares and prints script values. Nothing here reaches the database: a changed script
 * is a new object that the caller still has to store.
 */
#include "library/OraScript.h"

#include <QDebug>

OraScript OraScript::copyWith(const OraScriptChanges &changes) const
{
    // Starting from a full copy also carries the tags over, which OraScriptChanges cannot replace.
    // An optional that holds an empty text counts as a change and clears the field.
    OraScript copy = *this;
    if (changes.id)
        copy.id = *changes.id;
    if (changes.title)
        copy.title = *changes.title;
    if (changes.content)
        copy.content = *changes.content;
    if (changes.description)
        copy.description = *changes.description;
    if (changes.updatedAt)
        copy.updatedAt = *changes.updatedAt;
    if (changes.wordCount)
        copy.wordCount = *changes.wordCount;
    return copy;
}

bool OraScript::operator==(const OraScript &other) const
{
    // The id takes part, so a script and its stored copy with a newly assigned id are unequal.
    return id == other.id && uuid == other.uuid && title == other.title && content == other.content &&
           description == other.description && createdAt == other.createdAt && updatedAt == other.updatedAt &&
           wordCount == other.wordCount && tags == other.tags && isDeleted == other.isDeleted &&
           lastSyncedAt == other.lastSyncedAt;
}

QString OraScript::toString() const
{
    return QStringLiteral("OraScript(id: %1, uuid: %2, title: %3, wordCount: %4, updatedAt: %5, isDeleted: %6)")
        .arg(isPersisted() ? QString::number(id) : QStringLiteral("new"), uuid.value_or(QStringLiteral("none")), title)
        .arg(wordCount)
        .arg(updatedAt.toUTC().toString(Qt::ISODateWithMs),
             isDeleted ? QStringLiteral("true") : QStringLiteral("false"));
}

QDebug operator<<(QDebug debug, const OraScript &script)
{
    QDebugStateSaver saver(debug);
    debug.noquote() << script.toString();
    return debug;
}
