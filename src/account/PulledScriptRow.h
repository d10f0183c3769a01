#pragma once
// A row of the backend table "ora_scripts" as the pull received it, read and checked before
// anything is written: a page whose rows cannot all be read fails before the library changes.
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <stdexcept>

// A pulled row that cannot be applied.
class SyncRowError : public std::runtime_error
{
public:
    explicit SyncRowError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

struct PulledScriptRow {
    QString uuid;
    QDateTime updatedAt; // UTC
    // Set when the row makes a new script (its uuid is neither in the library nor in an earlier row).
    std::optional<QDateTime> createdAt;
    QString title;
    QString content;
    QString description;
    QStringList tags;
    qint64 wordCount = 0;
    bool isDeleted = false;
};

struct PulledPage {
    QList<PulledScriptRow> rows;
    // The uuids known after this page (lower case): the library's and every row's so far.
    QSet<QString> knownUuids;
};

// Reads a page of the pull (JSON rows, in the order received). Throws SyncRowError for a row
// without text in "id", "title" or "content", without a time in "updated_at", or, when it makes
// a new script, in "created_at". Missing optional columns take their defaults. Touches no
// database, so it may run on any thread.
PulledPage readPulledPage(const QVariantList &page, QSet<QString> knownUuids);
