/*
 * Builds script records and keeps wordCount in step with the content: both builders take the count
 * from scriptCharCount.
 */
#include "library/ScriptRecords.h"

#include <QUuid>

namespace {
// U+FEFF is not white space in Unicode, so isSpace() misses it and it needs its own test.
bool isTrimmable(QChar c)
{
    return c.isSpace() || c.unicode() == 0xFEFF;
}
} // namespace

qint64 scriptCharCount(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmable(text.at(begin)))
        ++begin;
    while (end > begin && isTrimmable(text.at(end - 1)))
        --end;
    // For "  Hello world " begin is 2 and end is 13, which gives 11; a blank text ends with both
    // equal and gives 0.
    return end - begin;
}

QString newScriptUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

OraScript createScript(const QString &content, const QString &description, const QString &title,
                       const QStringList &tags, const QDateTime &now)
{
    OraScript script;
    script.uuid = newScriptUuid();
    script.title = title;
    script.content = content;
    script.description = description;
    script.createdAt = now;
    script.updatedAt = now;
    script.wordCount = scriptCharCount(content);
    script.tags = tags;
    return script;
}

OraScript withContent(const OraScript &script, const QString &content, const QDateTime &now)
{
    // Starting from a copy carries over the uuid, createdAt and the tags.
    OraScript copy = script;
    copy.content = content;
    copy.updatedAt = now;
    copy.wordCount = scriptCharCount(content);
    return copy;
}
