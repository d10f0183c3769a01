#pragma once
// The recent recordings in the database, newest first.
#include "library/RecentRecording.h"

#include <QList>
#include <QMetaObject>
#include <functional>
#include <memory>

class AppDatabase;

class RecentRecordingsRepository
{
public:
    explicit RecentRecordingsRepository(std::shared_ptr<AppDatabase> database);

    // Calls onList with the list at once and again after every change of the collection,
    // until the returned connection is disconnected.
    QMetaObject::Connection watchRecentRecordings(std::function<void(const QList<RecentRecording> &)> onList);
    QList<RecentRecording> listRecentRecordings() const;
    // One write transaction; nothing for an empty list.
    void putRecentRecordings(const QList<RecentRecording> &recordings);
    void putRecentRecording(const RecentRecording &recording);

private:
    std::shared_ptr<AppDatabase> m_database;
};

// Bits of a recording record used by the list and the start-up check.
bool isSavedToGallery(const RecentRecording &recording);

struct RecentRecordingChanges {
    std::optional<QString> path;
    std::optional<bool> savedToGallery;
    std::optional<QString> galleryError;
    std::optional<QString> galleryAssetId;
    std::optional<bool> localCopyDeleted;
    bool clearGalleryError = false;
};
// Keeps id, creation time, duration and quality, so a put updates the same record.
RecentRecording copyRecentRecording(const RecentRecording &recording, const RecentRecordingChanges &changes);

// Ends with ".mp4" or ".mov" in any letter case.
bool isVideoFileName(const QString &name);
// Starts with "oratelle_" (letter case counts) and has a video ending.
bool isRecordingFileName(const QString &baseName);
// The part after the last "/" or "\".
QString recordingBaseName(const QString &path);
