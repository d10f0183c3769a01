/*
 * Reads, watches and writes the recent recordings kept in the database, with helpers that copy a
 * recording and judge file names. Writes go through one transaction per list, and watchers read
 * the whole list again when the collection changes.
 */
#include "recording/RecentRecordingsRepository.h"

#include "library/AppDatabase.h"
#include "library/DatabaseSchema.h"
#include "library/RecordingCollection.h"

RecentRecordingsRepository::RecentRecordingsRepository(std::shared_ptr<AppDatabase> database)
    : m_database(std::move(database))
{
}

QMetaObject::Connection
RecentRecordingsRepository::watchRecentRecordings(std::function<void(const QList<RecentRecording> &)> onList)
{
    // The first list is delivered before this function returns, so onList must be ready to run at
    // once.
    onList(listRecentRecordings());
    // The connection lives on the database itself; a shared pointer captured here would keep the
    // database alive through its own connection.
    std::weak_ptr<AppDatabase> weak = m_database;
    return QObject::connect(m_database.get(), &AppDatabase::collectionChanged, m_database.get(),
                            [weak, onList](const QString &collection) {
                                auto database = weak.lock();
                                if (database && collection == QLatin1String(schema::recentRecordingCollection))
                                    onList(recordingsCollection(*database).getAllNewestFirst());
                            });
}

QList<RecentRecording> RecentRecordingsRepository::listRecentRecordings() const
{
    return recordingsCollection(*m_database).getAllNewestFirst();
}

void RecentRecordingsRepository::putRecentRecordings(const QList<RecentRecording> &recordings)
{
    if (recordings.isEmpty())
        return;
    // The whole list goes into a single transaction; an empty list opens none.
    m_database->writeTxn([&] {
        RecordingCollection collection = recordingsCollection(*m_database);
        for (const RecentRecording &recording : recordings)
            collection.put(recording);
    });
}

void RecentRecordingsRepository::putRecentRecording(const RecentRecording &recording)
{
    putRecentRecordings({recording});
}

bool isSavedToGallery(const RecentRecording &recording)
{
    // The flag alone isn't enough: savedToGallery with an empty asset id still counts as not
    // saved.
    return recording.savedToGallery && recording.galleryAssetId && !recording.galleryAssetId->isEmpty();
}

RecentRecording copyRecentRecording(const RecentRecording &recording, const RecentRecordingChanges &changes)
{
    // Starting from a full copy carries over the fields that changes can't name.
    RecentRecording copy = recording;
    copy.path = changes.path.value_or(recording.path);
    copy.savedToGallery = changes.savedToGallery.value_or(recording.savedToGallery);
    // Clearing wins over a new error given in the same changes.
    copy.galleryError = changes.clearGalleryError
                            ? std::nullopt
                            : (changes.galleryError ? changes.galleryError : recording.galleryError);
    // An unset id means keep, so changes can replace an asset id but not remove it.
    copy.galleryAssetId = changes.galleryAssetId ? changes.galleryAssetId : recording.galleryAssetId;
    copy.localCopyDeleted = changes.localCopyDeleted.value_or(recording.localCopyDeleted);
    return copy;
}

bool isVideoFileName(const QString &name)
{
    return name.endsWith(QLatin1String(".mp4"), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1String(".mov"), Qt::CaseInsensitive);
}

bool isRecordingFileName(const QString &baseName)
{
    // Expects a bare name: "/tmp/oratelle_1.mp4" fails the prefix test, "oratelle_1.MP4" passes.
    // The prefix is case-sensitive, the extension isn't.
    return baseName.startsWith(QLatin1String("oratelle_")) && isVideoFileName(baseName);
}

QString recordingBaseName(const QString &path)
{
    // The later separator of either kind wins: in "C:\a/b.mp4" they are at 2 and 4, giving
    // "b.mp4". With neither, cut is -1 and the whole path is returned.
    const qsizetype cut = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}
