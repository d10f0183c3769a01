/*
 * Holds the table of recording profiles and looks rows up by id, falling back to the first row for
 * a missing or unknown id.
 */
#include "recording/RecordingProfile.h"

#include <QDebug>

const QVector<RecordingProfile> &recordingProfiles()
{
    // Built on first use and kept for the whole run, so the references handed out by the lookup
    // stay valid.
    static const QVector<RecordingProfile> table{
        {QStringLiteral("auto"), QStringLiteral("Auto"), RecordingResolutionClass::veryHigh, 30, 0},
        {QStringLiteral("720p30"), QStringLiteral("720p"), RecordingResolutionClass::high, 30, 6000000},
        {QStringLiteral("1080p30"), QStringLiteral("1080p"), RecordingResolutionClass::veryHigh, 30, 12000000},
        {QStringLiteral("4k30"), QStringLiteral("4K 30fps"), RecordingResolutionClass::ultraHigh, 30, 24000000},
        {QStringLiteral("4k60"), QStringLiteral("4K 60fps"), RecordingResolutionClass::ultraHigh, 60, 42000000},
    };
    return table;
}

const RecordingProfile &recordingProfileById(const std::optional<QString> &id)
{
    const QVector<RecordingProfile> &table = recordingProfiles();
    if (id) {
        for (const RecordingProfile &profile : table) {
            if (profile.id == *id)
                return profile;
        }
    }
    // The fallback relies on "auto" being the first row: "4K30" ends here because its case differs
    // from "4k30".
    return table.first();
}

QString recordingProfileLabel(const std::optional<QString> &id)
{
    return recordingProfileById(id).label;
}

QDebug operator<<(QDebug debug, const RecordingProfile &profile)
{
    // Restores the caller's spacing setting, which nospace() changes.
    QDebugStateSaver saver(debug);
    debug.nospace() << "RecordingProfile(" << profile.id << ", " << profile.label << ", class "
                    << int(profile.resolutionClass) << ", " << profile.frameRate << " fps, " << profile.videoBitRate
                    << " bps)";
    return debug;
}
