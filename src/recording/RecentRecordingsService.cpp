/*
 * Keeps the recent recordings list as live state and matches it with the video files on disk.
 * build() moves the old JSON preference into the database, schedules the folder check, then starts
 * the watch whose lists become the state. Methods that change a recording write through
 * repository(), and the new list comes back by that watch. The delayed check first repairs paths
 * whose folder changed, then imports files that have no record. Files are matched to records by
 * base name, since the folder part of a stored path can go out of date.
 */
#include "recording/RecentRecordingsService.h"

#include "core/AsyncSupport.h"
#include "core/EngineMessengerProvider.h"
#include "core/Log.h"
#include "core/SharedPreferencesProvider.h"
#include "core/StateError.h"
#include "library/DatabaseService.h"
#include "library/ScriptProviders.h"
#include "recording/RecordingProviders.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <cmath>

namespace {
constexpr int startupCheckDelayMs = 2000;
constexpr qint64 untrackedMinimumAgeMs = 10 * 60 * 1000;

// Derives from std::runtime_error so that the std::exception handler in migrateRecentRecordings()
// catches it.
class LegacyFormatError : public std::runtime_error
{
public:
    LegacyFormatError() : std::runtime_error("recent recordings preference has a member of the wrong type") {}
};

// A missing key and a JSON null both give no value; another type, such as a number, throws, which
// costs the whole old list.
std::optional<QString> optionalText(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw LegacyFormatError();
    return value.toString();
}

qint64 wholeNumber(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return 0;
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        throw LegacyFormatError();
    // Drops the fraction toward zero: 12.9 gives 12.
    return qint64(std::trunc(value.toDouble()));
}

// True only for the boolean true.
bool flag(const QJsonObject &object, const QString &key)
{
    // Unlike the helpers above, a wrong type does not throw here: 1 or "true" reads as false.
    const QJsonValue value = object.value(key);
    return value.isBool() && value.toBool();
}
} // namespace

RecentRecording legacyRecordingFromJson(const QJsonValue &element)
{
    if (!element.isObject())
        throw LegacyFormatError();
    const QJsonObject object = element.toObject();
    RecentRecording recording;
    // A missing path becomes empty, which makes migrateRecentRecordings() skip the entry.
    recording.path = optionalText(object, QStringLiteral("path")).value_or(QString());
    recording.createdAtMillis = wholeNumber(object, QStringLiteral("createdAtMillis"));
    recording.durationSeconds = wholeNumber(object, QStringLiteral("durationSeconds"));
    recording.quality = optionalText(object, QStringLiteral("quality")).value_or(QStringLiteral("unknown"));
    recording.savedToGallery = flag(object, QStringLiteral("savedToGallery"));
    recording.galleryError = optionalText(object, QStringLiteral("galleryError"));
    recording.galleryAssetId = optionalText(object, QStringLiteral("galleryAssetId"));
    recording.localCopyDeleted = flag(object, QStringLiteral("localCopyDeleted"));
    return recording;
}

const Provider<std::shared_ptr<RecentRecordingsRepository>> recentRecordingsRepositoryProvider(
    [](ProviderRef &ref) {
        DatabaseService *service = ref.watch(databaseServiceProvider);
        return std::make_shared<RecentRecordingsRepository>(service->database());
    },
    "recentRecordingsRepositoryProvider");

const Provider<QString> recordingDocumentsDirectoryProvider(
    [](ProviderRef &ref) { return ref.watch(databaseServiceProvider)->documentsDirectory(); },
    "recordingDocumentsDirectoryProvider");

// m_repository is null before build(), after disposal and when the last build could not get one;
// callers then get an exception, not a null dereference.
RecentRecordingsRepository &RecentRecordingsService::repository() const
{
    if (!m_repository)
        throw DatabaseStateError(DatabaseService::notInitializedMessage());
    return *m_repository;
}

QList<RecentRecording> RecentRecordingsService::build()
{
    // The repository of a database that closed is let go of, even when no new one can be had.
    m_repository.reset();
    m_repository = ref().watch(recentRecordingsRepositoryProvider);
    // Set before migrateRecentRecordings() is called: it uses the preferences and timers, and
    // through listVideoFiles() the clock and documents folder.
    m_preferences = ref().read(sharedPreferencesProvider);
    m_mediaStore = ref().read(mediaStoreProvider);
    m_timers = ref().read(recordingTimerSchedulerProvider);
    m_clock = ref().read(recordingClockProvider);
    m_messenger = ref().read(engineMessengerProvider);
    m_documentsDirectory = ref().read(recordingDocumentsDirectoryProvider);
    // The move's own writes run before the watch starts (no state change while building).
    m_startup = migrateRecentRecordings();
    std::weak_ptr<RecentRecordingsService> weak = weak_from_this();
    // The first list is this build's value; later ones become the state.
    auto initial = std::make_shared<std::optional<QList<RecentRecording>>>();
    m_watch = m_repository->watchRecentRecordings([weak, initial](const QList<RecentRecording> &list) {
        if (!initial->has_value()) {
            *initial = list;
            return;
        }
        // The weak pointer keeps the watch from holding the service alive, and mounted() stops a
        // late list from reaching a disposed notifier.
        if (auto self = weak.lock(); self && self->mounted())
            self->setState(list);
    });
    // The connection is captured by value, so disposal ends the watch of this very build. With the
    // repository let go, an import that resumes afterwards gets an exception from repository()
    // instead of writing.
    ref().onDispose([this, connection = m_watch] {
        QObject::disconnect(connection);
        m_repository.reset();
    });
    return initial->value_or(QList<RecentRecording>());
}

QString RecentRecordingsService::videosDirectory() const
{
    return m_documentsDirectory + QStringLiteral("/videos");
}

QFuture<void> RecentRecordingsService::migrateRecentRecordings()
{
    const QString key = QString::fromLatin1(legacyRecentRecordingsKey);
    const std::optional<QString> text = m_preferences->getString(key);
    if (text && !text->isEmpty()) {
        try {
            const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
            if (!document.isArray())
                throw LegacyFormatError();
            QList<RecentRecording> records;
            for (const QJsonValue &element : document.array()) {
                RecentRecording recording = legacyRecordingFromJson(element);
                if (!recording.path.isEmpty())
                    records.append(recording);
            }
            // Reached only when each element has parsed, so one wrong type drops the entire list,
            // not just its own entry.
            repository().putRecentRecordings(records);
        } catch (const std::exception &error) {
            logWarning(QStringLiteral("Recent recordings migration dropped the old list: ") +
                           QString::fromUtf8(error.what()),
                       QStringLiteral("Settings"));
        }
        // Runs after success and failure alike, so a broken list is not tried again at the next
        // build.
        m_preferences->remove(key);
    }
    return scheduleStartupCheck();
}

// With no records and no importable file there is nothing to check, and the future is ready at
// once. Otherwise it finishes when the check does, or when the timer fires after the service has
// gone.
QFuture<void> RecentRecordingsService::scheduleStartupCheck()
{
    if (repository().listRecentRecordings().isEmpty() && listVideoFiles().isEmpty())
        return readyFuture();
    // The service owns the delay: a service disposed before it ends leaves no waiting work behind
    // (its future is cancelled), where a suspended check would hold the service for ever.
    Completer<void> done;
    std::weak_ptr<RecentRecordingsService> weak = weak_from_this();
    m_startupTimer = m_timers->singleShot(startupCheckDelayMs, [weak, done]() mutable {
        if (auto self = weak.lock())
            self->checkRecordingsFolder(done);
        else
            done.complete();
    });
    return done.future();
}

QFuture<void> RecentRecordingsService::checkRecordingsFolder(Completer<void> done)
{
    auto self = shared_from_this();
    std::optional<QString> failure;
    try {
        relinkRecordings();
        const auto pending = importUntrackedRecordings();
        co_await pending;
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (failure)
        logWarning(QStringLiteral("Recent recordings startup check failed: ") + *failure, QStringLiteral("Settings"));
    // Completes after a failure too, so waiting on startup() ends normally and the failure is only
    // logged.
    done.complete();
}

void RecentRecordingsService::relinkRecordings()
{
    const QList<RecentRecording> records = repository().listRecentRecordings();
    if (records.isEmpty())
        return;
    const QString folder = videosDirectory();
    QList<RecentRecording> moved;
    for (const RecentRecording &record : records) {
        if (record.localCopyDeleted)
            continue;
        const std::optional<QString> resolved = resolveRecordingPath(record.path, folder);
        // A recording not found anywhere keeps its old path; one still in place needs no write.
        if (resolved && *resolved != record.path)
            moved.append(copyRecentRecording(record, {.path = resolved}));
    }
    repository().putRecentRecordings(moved);
}

// An existing file wins as it stands. Otherwise the same name is looked up in the given folder:
// with folder "/new/videos", "/old/videos/oratelle_5.mp4" gives "/new/videos/oratelle_5.mp4" if
// that is a file. Names that fail isRecordingFileName(), such as "clip.mp4", are not looked up
// there and give no value.
std::optional<QString> RecentRecordingsService::resolveRecordingPath(const QString &path, const QString &folder)
{
    if (path.isEmpty())
        return std::nullopt;
    if (QFileInfo(path).isFile())
        return path;
    const QString baseName = recordingBaseName(path);
    const QString candidate = folder + QLatin1Char('/') + baseName;
    if (isRecordingFileName(baseName) && QFileInfo(candidate).isFile())
        return candidate;
    return std::nullopt;
}

// Includes recordings whose local copy is marked deleted, so a file left under such a name is not
// imported as a new one.
QSet<QString> RecentRecordingsService::trackedFileNames() const
{
    QSet<QString> names;
    for (const RecentRecording &record : repository().listRecentRecordings())
        names.insert(recordingBaseName(record.path));
    return names;
}

// Gives the recording files that have no record, as absolute paths. An exception, also the one
// from repository() while the database is closed, ends in an empty list.
QStringList RecentRecordingsService::listVideoFiles() const
{
    try {
        const QDir folder(videosDirectory());
        if (!folder.exists())
            return {};
        const QSet<QString> tracked = trackedFileNames();
        // A file must be unchanged for more than ten minutes, which leaves out one still being
        // written: at 12:00, one modified at 11:55 waits and one from 11:49 is taken.
        const QDateTime cutOff = m_clock->now().addMSecs(-untrackedMinimumAgeMs);
        QStringList files;
        const QFileInfoList entries = folder.entryInfoList(QDir::Files | QDir::Hidden, QDir::Unsorted);
        for (const QFileInfo &entry : entries) {
            const QString name = entry.fileName();
            if (!isRecordingFileName(name) || tracked.contains(name))
                continue;
            if (entry.size() > 0 && entry.lastModified() < cutOff)
                files.append(entry.absoluteFilePath());
        }
        return files;
    } catch (...) {
        return {};
    }
}

QFuture<void> RecentRecordingsService::importUntrackedRecordings()
{
    // Keeps the service alive while metadata is read, since members are used after each co_await.
    auto self = shared_from_this();
    const QStringList files = listVideoFiles();
    if (files.isEmpty())
        co_return;
    QList<RecentRecording> found;
    for (QString file : files) {
        const QDateTime modified = QFileInfo(file).lastModified();
        // Qt gives an invalid time for a file that has vanished since the listing.
        if (!modified.isValid())
            continue;
        const auto pending = m_mediaStore->readVideoMetadataCall(file);
        const VideoMetadata metadata = co_await pending;
        RecentRecording recording;
        recording.path = file;
        recording.createdAtMillis = modified.toMSecsSinceEpoch();
        recording.durationSeconds = metadata.durationSeconds.value_or(0);
        recording.quality = metadata.label.value_or(QString());
        found.append(recording);
    }
    // Read again because a recording may have been added during the awaits above; without this its
    // file would get a second record.
    const QSet<QString> tracked = trackedFileNames();
    QList<RecentRecording> fresh;
    for (const RecentRecording &recording : found) {
        if (!tracked.contains(recordingBaseName(recording.path)))
            fresh.append(recording);
    }
    repository().putRecentRecordings(fresh);
}

QFuture<void> RecentRecordingsService::addRecentRecording(RecentRecording recording)
{
    auto self = shared_from_this();
    repository().putRecentRecording(recording);
    if (isSavedToGallery(recording))
        deleteLocalCopy(recording);
    co_return;
}

// Deletes only files whose recording is in the gallery. If the file is already gone, the record is
// still marked deleted and 0 is returned; if removal fails, 0 is returned with the record
// unmarked, so a later call can try again.
qint64 RecentRecordingsService::deleteLocalCopy(const RecentRecording &recording)
{
    if (!isSavedToGallery(recording) || recording.localCopyDeleted)
        return 0;
    qint64 size = 0;
    if (const std::optional<QString> file = resolveRecordingPath(recording.path, videosDirectory())) {
        QFile handle(*file);
        size = handle.size();
        if (!handle.remove())
            return 0;
    }
    repository().putRecentRecording(copyRecentRecording(recording, {.localCopyDeleted = true}));
    return size;
}

// Also repairs the stored path when the file is found under the current videos folder, so the next
// lookup finds it directly.
std::optional<QString> RecentRecordingsService::resolveLocalRecordingPath(const RecentRecording &recording)
{
    if (recording.localCopyDeleted)
        return std::nullopt;
    const std::optional<QString> resolved = resolveRecordingPath(recording.path, videosDirectory());
    if (resolved && *resolved != recording.path)
        repository().putRecentRecording(copyRecentRecording(recording, {.path = resolved}));
    return resolved;
}

QFuture<GalleryRetryOutcome> RecentRecordingsService::retrySaveRecordingToGallery(RecentRecording recording)
{
    auto self = shared_from_this();
    const std::optional<QString> file = resolveLocalRecordingPath(recording);
    if (!file)
        co_return GalleryRetryOutcome{false, QStringLiteral("local_file_not_found")};
    if (!m_saveSession)
        m_saveSession = ref().read(cameraRecordingSessionFactoryProvider)();
    const auto pending = saveVideoToGalleryChecked(m_saveSession, *file, {m_messenger, m_timers});
    const GallerySaveOutcome outcome = co_await pending;
    // The path goes in as well: recording may still hold the old one, and this put would otherwise
    // undo the repair made by resolveLocalRecordingPath().
    RecentRecordingChanges changes{.path = file, .savedToGallery = outcome.saved, .clearGalleryError = outcome.saved};
    if (!outcome.saved && outcome.error)
        changes.galleryError = outcome.error;
    if (outcome.assetId)
        changes.galleryAssetId = outcome.assetId;
    const RecentRecording updated = copyRecentRecording(recording, changes);
    repository().putRecentRecording(updated);
    // Passes updated, since recording may not be marked as saved and deleteLocalCopy() would then
    // refuse it.
    if (outcome.saved)
        deleteLocalCopy(updated);
    co_return GalleryRetryOutcome{outcome.saved, outcome.saved ? std::nullopt : outcome.error};
}
