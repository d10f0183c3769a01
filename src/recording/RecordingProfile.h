#pragma once
// The fixed table of video recording profiles; the setting recordingProfileId stores one id.
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

class QDebug;

// The camera resolution to ask for: high 720p, very high 1080p, ultra high 2160p.
enum class RecordingResolutionClass { high, veryHigh, ultraHigh };

struct RecordingProfile {
    QString id;
    QString label;
    RecordingResolutionClass resolutionClass = RecordingResolutionClass::veryHigh;
    int frameRate = 30;
    int videoBitRate = 0; // 0: the platform's default rate

    bool operator==(const RecordingProfile &other) const = default;
};

QDebug operator<<(QDebug debug, const RecordingProfile &profile);

// The five rows in table order.
const QVector<RecordingProfile> &recordingProfiles();
// The row with exactly this id (letter case counts); anything else gives the "auto" row.
const RecordingProfile &recordingProfileById(const std::optional<QString> &id);
QString recordingProfileLabel(const std::optional<QString> &id);
