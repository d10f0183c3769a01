#pragma once
// A video recording made while prompting, as the recordings list keeps it.
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

#include "library/OraScript.h"

class QDebug;

struct RecentRecording {
    qint64 id = autoIncrementId;
    QString path;
    qint64 createdAtMillis = 0;
    qint64 durationSeconds = 0;
    QString quality;
    bool savedToGallery = false;
    std::optional<QString> galleryError;
    std::optional<QString> galleryAssetId;
    bool localCopyDeleted = false;

    // Local date-time of createdAtMillis.
    QDateTime createdAt() const { return QDateTime::fromMSecsSinceEpoch(createdAtMillis); }

    // Absent optional texts are null. QJsonObject orders keys itself, so
    // toJsonText writes them in the documented order.
    QJsonObject toJson() const;
    QByteArray toJsonText() const;
    static RecentRecording fromJson(const QJsonObject &json);

    bool operator==(const RecentRecording &other) const = default;
};

QDebug operator<<(QDebug debug, const RecentRecording &recording);
