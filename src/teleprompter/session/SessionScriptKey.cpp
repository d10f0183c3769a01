/*
 * Falls back for blank uuids: two spaces with id 7 give "isar:7".
 */
#include "teleprompter/session/SessionScriptKey.h"

QString sessionScriptKey(const OraScript &script)
{
    const QString uuid = script.uuid.value_or(QString()).trimmed();
    if (!uuid.isEmpty())
        return uuid;
    return QStringLiteral("isar:") + QString::number(script.id);
}
