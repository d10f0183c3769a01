/*
 * Checks what happens to recent recordings when the service starts and when saving to the gallery
 * is tried again. Each test seeds preferences, rows or files, calls startContainer and then
 * alternates drainEvents, which lets pending work resume, with steps of the fake timers. The
 * startup check on the videos folder runs 2 s after the start, so the tests that need it move the
 * time that far.
 */
#include "RecentRecordingsFixture.h"

namespace {
class RecentRecordingsTest : public RecentRecordingsFixture
{
};
} // namespace

TEST_F(RecentRecordingsTest, OldPreferenceMovesOnce)
{
    struct Row {
        const char *name;
        const char *json;
        QStringList paths;
    };
    // An element without a path is dropped, and so is one whose duration is text. A wrongly typed
    // savedToGallery does not cost the element: it just counts as false.
    const Row rows[] = {
        {"empty array", "[]", {}},
        {"not an array", "{\"path\":\"/a.mov\"}", {}},
        {"wrong member type", "[{\"path\":\"/a.mov\",\"durationSeconds\":\"12\"}]", {}},
        {"elements",
         "[{\"path\":\"/a.mov\",\"createdAtMillis\":2000.7,\"savedToGallery\":\"true\",\"galleryError\":null},"
         "{\"quality\":\"720p\"},{\"path\":\"/b.mov\",\"createdAtMillis\":1000,\"quality\":\"1080p\","
         "\"savedToGallery\":true}]",
         {QStringLiteral("/a.mov"), QStringLiteral("/b.mov")}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Empties the table, so a row's result cannot come from the row before it.
        service.database()->writeTxn([&] { recordingsCollection(*service.database()).clear(); });
        prefs->setString(QString::fromLatin1(legacyRecentRecordingsKey), QString::fromUtf8(row.json));
        startContainer();
        drainEvents();
        // The key goes away even when its content was unusable, so the move is not tried again at
        // the next start.
        EXPECT_FALSE(prefs->containsKey(QString::fromLatin1(legacyRecentRecordingsKey)));
        QStringList paths;
        for (const RecentRecording &recording : container->read(recentRecordingsProvider))
            paths.append(recording.path);
        EXPECT_EQ(paths, row.paths);
    }
    // The table still holds what the last row brought in.
    const QList<RecentRecording> list = stored();
    ASSERT_EQ(list.size(), 2);
    // 2000.7 loses its fraction. The recording made at 2000 comes ahead of the one made at 1000.
    EXPECT_EQ(list[0].createdAtMillis, 2000);
    EXPECT_EQ(list[0].quality, QStringLiteral("unknown"));
    EXPECT_FALSE(list[0].savedToGallery); // the text "true" is not the boolean
    EXPECT_TRUE(list[1].savedToGallery);
}

TEST_F(RecentRecordingsTest, StartupCheckImportsOnlyOldUntrackedRecordings)
{
    // The one file that meets every condition: the lower-case prefix, a video extension in either
    // case, some content and enough age. Each of the others misses a single one; the age limit
    // lies between 9 and 11 minutes.
    const QString old = videoFile(QStringLiteral("oratelle_take.MOV"), 11);
    videoFile(QStringLiteral("oratelle_recent.mov"), 9);
    videoFile(QStringLiteral("Oratelle_take.mov"), 11);
    videoFile(QStringLiteral("oratelle_take.mp3"), 11);
    videoFile(QStringLiteral("oratelle_empty.mp4"), 11, QByteArray());
    startContainer();
    drainEvents();
    // One millisecond short of the startup check, so nothing may have been imported yet.
    timers->advanceMs(1999);
    drainEvents();
    EXPECT_TRUE(container->read(recentRecordingsProvider).isEmpty());
    timers->advanceMs(1);
    drainEvents();
    const QList<RecentRecording> list = container->read(recentRecordingsProvider);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].path, old);
    // Length and quality are not read from the file, so they stay at 0 and empty; the creation
    // time is taken from its modification time.
    EXPECT_EQ(list[0].durationSeconds, 0);
    EXPECT_EQ(list[0].quality, QString());
    EXPECT_EQ(list[0].createdAtMillis, QFileInfo(old).lastModified().toMSecsSinceEpoch());
}

TEST_F(RecentRecordingsTest, StartupCheckRelinksMovedFiles)
{
    // Both files are one minute old, too new to be imported, so a changed path below can only come
    // from relinking.
    const QString moved = videoFile(QStringLiteral("oratelle_a.mov"), 1);
    videoFile(QStringLiteral("oratelle_b.mov"), 1);
    RecentRecording elsewhere = record(QStringLiteral("/elsewhere/oratelle_a.mov"));
    RecentRecording deleted = record(QStringLiteral("/elsewhere/oratelle_b.mov"));
    // A recording whose local copy was deleted on purpose keeps its old path, although a file with
    // the same name lies in the folder.
    deleted.localCopyDeleted = true;
    RecentRecordingsRepository(service.database()).putRecentRecordings({elsewhere, deleted});
    startContainer();
    drainEvents();
    timers->advanceMs(2000);
    drainEvents();
    QStringList paths;
    for (const RecentRecording &recording : stored())
        paths.append(recording.path);
    // Both rows have the same creation time, so their stored order says nothing; sorting makes the
    // comparison stable.
    paths.sort();
    EXPECT_EQ(paths, (QStringList{QStringLiteral("/elsewhere/oratelle_b.mov"), moved}));
}

TEST_F(RecentRecordingsTest, RetryWithoutMediaStoreKeepsMissingPlugin)
{
    const QString file = videoFile(QStringLiteral("oratelle_a.mov"), 1);
    RecentRecordingsRepository(service.database()).putRecentRecording(record(file));
    startContainer();
    QFuture<GalleryRetryOutcome> retry = recordings->retrySaveRecordingToGallery(stored().first());
    drainEvents();
    // Fatal, because result() on an unfinished future would block the test for good.
    ASSERT_TRUE(retry.isFinished());
    EXPECT_EQ(retry.result(), (GalleryRetryOutcome{false, QStringLiteral("missing_plugin")}));
    const RecentRecording after = container->read(recentRecordingsProvider).first();
    EXPECT_FALSE(after.savedToGallery);
    EXPECT_EQ(after.galleryError, QStringLiteral("missing_plugin"));
    // A failed save must leave the local file, which is the only copy.
    EXPECT_TRUE(QFile::exists(file));

    // Neither stored nor on disk. The answer names the missing file and not the missing plugin, so
    // the file is checked before the gallery is asked.
    RecentRecording gone = record(videos() + QStringLiteral("/oratelle_gone.mov"));
    QFuture<GalleryRetryOutcome> missing = recordings->retrySaveRecordingToGallery(gone);
    drainEvents();
    EXPECT_EQ(missing.result(), (GalleryRetryOutcome{false, QStringLiteral("local_file_not_found")}));
}

TEST_F(RecentRecordingsTest, SavedRetryDeletesLocalCopy)
{
    MediaStoreHost host;
    host.reply = [](const MethodCall &, MethodResultCallback respond) {
        respond(MethodResult::success(
            QVariantMap{{QStringLiteral("success"), true}, {QStringLiteral("assetId"), QStringLiteral("A7")}}));
    };
    const QString file = videoFile(QStringLiteral("oratelle_a.mov"), 1);
    RecentRecording failed = record(file);
    // Starts with an error, so the check below proves that success clears it.
    failed.galleryError = QStringLiteral("missing_plugin");
    RecentRecordingsRepository(service.database()).putRecentRecording(failed);
    startContainer(&host.engine);
    QFuture<GalleryRetryOutcome> retry = recordings->retrySaveRecordingToGallery(stored().first());
    drainEvents();
    ASSERT_TRUE(retry.isFinished());
    EXPECT_EQ(retry.result(), (GalleryRetryOutcome{true, std::nullopt}));
    const RecentRecording after = stored().first();
    EXPECT_TRUE(after.savedToGallery);
    EXPECT_EQ(after.galleryError, std::nullopt);
    EXPECT_EQ(after.galleryAssetId, QStringLiteral("A7"));
    // The file may go only after the gallery has confirmed the save, and the row records that it
    // is gone.
    EXPECT_TRUE(after.localCopyDeleted);
    EXPECT_FALSE(QFile::exists(file));

    // A saved recording whose file already vanished is still marked.
    RecentRecording vanished = record(videos() + QStringLiteral("/oratelle_v.mov"));
    vanished.savedToGallery = true;
    vanished.galleryAssetId = QStringLiteral("A8");
    recordings->addRecentRecording(vanished);
    drainEvents();
    EXPECT_TRUE(RecordingCollection(*service.database()).findByPath(vanished.path)->localCopyDeleted);
}
