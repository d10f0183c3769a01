#pragma once
// A script as the library stores it.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <limits>
#include <optional>

class QDebug;

// The id of an object that has never been stored; the database assigns the next free id.
inline constexpr qint64 autoIncrementId = std::numeric_limits<qint64>::min();

// Fields that copyWith may replace; absent members keep their value.
struct OraScriptChanges {
    std::optional<qint64> id;
    std::optional<QString> title;
    std::optional<QString> content;
    std::optional<QString> description;
    std::optional<QDateTime> updatedAt;
    std::optional<qint64> wordCount;
};

struct OraScript {
    qint64 id = autoIncrementId;
    std::optional<QString> uuid;
    QString title;
    QString content;
    QString description;
    QDateTime createdAt;
    QDateTime updatedAt;
    // Holds a character count (see scriptCharCount), not a word count.
    qint64 wordCount = 0;
    QStringList tags;
    bool isDeleted = false;
    std::optional<QDateTime> lastSyncedAt;

    bool isPersisted() const { return id != autoIncrementId; }

    // uuid, createdAt, isDeleted and lastSyncedAt are kept; wordCount is not recomputed.
    OraScript copyWith(const OraScriptChanges &changes) const;

    // Date-times compare by instant, whatever their time zone.
    bool operator==(const OraScript &other) const;
    QString toString() const;
};

QDebug operator<<(QDebug debug, const OraScript &script);
