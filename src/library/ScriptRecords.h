#pragma once
// Building scripts in memory; nothing here touches storage.
#include "library/OraScript.h"

// What the library stores as wordCount: UTF-16 code units of the text with
// leading and trailing white space (and U+FEFF) removed. "  Hello world " counts 11.
qint64 scriptCharCount(const QString &text);

// A fresh random version-4 UUID, lower-case 8-4-4-4-12.
QString newScriptUuid();

// A new, unstored script with a fresh uuid; createdAt = updatedAt = now.
OraScript createScript(const QString &content, const QString &description, const QString &title,
                       const QStringList &tags = {}, const QDateTime &now = QDateTime::currentDateTimeUtc());

// A copy with the new content, updatedAt = now and its character count.
OraScript withContent(const OraScript &script, const QString &content,
                      const QDateTime &now = QDateTime::currentDateTimeUtc());
