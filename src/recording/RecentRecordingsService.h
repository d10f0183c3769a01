#pragma once
// The live list of recent recordings, the one-time move out of the old preference, the
// start-up check of the videos folder, and deleting or re-saving a recording's file.
#include "core/AsyncSupport.h"
#include "core/Clock.h"
#include "core/PreferencesStore.h"
#include "core/Providers.h"
#include "core/Timers.h"
#include "recording/GallerySave.h"
#include "recording/MediaStoreChannel.h"
#include "recording/RecentRecordingsRepository.h"

#include <QFuture>
#include <QList>
#include <memory>

inline constexpr const char *legacyRecentRecordingsKey = "recent_recordings_v1";

struct GalleryRetryOutcome {
    bool saved = false;
    std::optional<QString> error;
    bool operator==(const GalleryRetryOutcome &other) const = default;
};

class RecentRecordingsService : public Notifier<QList<RecentRecording>>,
                                public std::enable_shared_from_this<RecentRecordingsService>
{
public:
    QFuture<void> addRecentRecording(RecentRecording recording);
    // The bytes deleted.
    qint64 deleteLocalCopy(const RecentRecording &recording);
    std::optional<QString> resolveLocalRecordingPath(const RecentRecording &recording);
    QFuture<GalleryRetryOutcome> retrySaveRecordingToGallery(RecentRecording recording);

    QString videosDirectory() const;
    static std::optional<QString> resolveRecordingPath(const QString &path, const QString &folder);
    QStringList listVideoFiles() const;
    QSet<QString> trackedFileNames() const;

    // The move and check started at construction.
    QFuture<void> startup() const { return m_startup; }

protected:
    QList<RecentRecording> build() override;

private:
    // The open database's repository; throws while the database is closed.
    RecentRecordingsRepository &repository() const;
    QFuture<void> migrateRecentRecordings();
    QFuture<void> scheduleStartupCheck();
    QFuture<void> checkRecordingsFolder(Completer<void> done);
    void relinkRecordings();
    QFuture<void> importUntrackedRecordings();

    std::shared_ptr<RecentRecordingsRepository> m_repository;
    std::shared_ptr<PreferencesStore> m_preferences;
    std::shared_ptr<MediaStoreChannel> m_mediaStore;
    std::shared_ptr<TimerScheduler> m_timers;
    std::shared_ptr<Clock> m_clock;
    BinaryMessenger *m_messenger = nullptr;
    QString m_documentsDirectory;
    std::shared_ptr<CameraRecordingSession> m_saveSession;
    QMetaObject::Connection m_watch;
    QFuture<void> m_startup;
    std::unique_ptr<Timer> m_startupTimer;
};

// Fails with the database service's message while the database is closed.
extern const Provider<std::shared_ptr<RecentRecordingsRepository>> recentRecordingsRepositoryProvider;
// The documents folder the videos folder lies in.
extern const Provider<QString> recordingDocumentsDirectoryProvider;
inline const NotifierProvider<RecentRecordingsService> recentRecordingsProvider("recentRecordingsProvider");

// An element of the old preference; throws on a member of the wrong type.
RecentRecording legacyRecordingFromJson(const QJsonValue &element);
