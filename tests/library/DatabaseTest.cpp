// The stored form of scripts and recordings, transactions and change notices.
#include "support/library/DatabaseTestSupport.h"

#include "library/DatabaseError.h"
#include "library/RecordingCollection.h"
#include "library/ScriptCollection.h"
#include "library/SqliteConnection.h"

#include <sqlite3.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <unistd.h>

namespace {
// Gives each test a database of its own in a new temporary directory, so that row counts start
// from zero.
class DatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = openTestDatabase(dir.path());
    }

    // Reads a column as SQLite holds it, past the conversions of the collections. The statement
    // takes the row id as ?1 and must yield a row whose first column is an integer; finding no row
    // fails the test.
    qint64 storedInt(const char *sql, qint64 id)
    {
        SqliteStatement statement(db->connection(), sql);
        statement.bind(1, id);
        EXPECT_TRUE(statement.step());
        return statement.int64(0);
    }

    // Declared before db and therefore destroyed after it: the database is closed before its
    // directory is removed.
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;
};
} // namespace

TEST_F(DatabaseTest, ScriptRoundTripKeepsEveryFieldAndTheInstant)
{
    OraScript script =
        makeScript(QStringLiteral("Talk"), QStringLiteral("9b2f3c1e-0000-4000-8000-000000000001"), utcAt(5));
    script.description = QStringLiteral("Keynote");
    script.tags = {QStringLiteral("a"), QStringLiteral("b \"quoted\"")};
    script.lastSyncedAt = utcAt(6);
    script.wordCount = 42;

    const qint64 id = db->writeTxn([&] { return scriptsCollection(*db).put(script); });
    ASSERT_NE(id, autoIncrementId);
    EXPECT_EQ(storedInt("SELECT isPersisted FROM OraScript WHERE id = ?1", id), 0);

    std::optional<OraScript> read = scriptsCollection(*db).get(id);
    ASSERT_TRUE(read);
    // The stored record carries its new id, so the expected one needs it before whole records are
    // compared.
    script.id = id;
    EXPECT_EQ(*read, script);
    // Read back in local time, same instant.
    EXPECT_EQ(read->createdAt.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(read->createdAt.toMSecsSinceEpoch(), utcAt(5).toMSecsSinceEpoch());
    // The column holds microseconds, 1000 times the millisecond value of the script.
    EXPECT_EQ(storedInt("SELECT createdAt FROM OraScript WHERE id = ?1", id), utcAt(5).toMSecsSinceEpoch() * 1000);

    // Stored again with its id: replaces in place and records that it was already persisted.
    read->title = QStringLiteral("Talk 2");
    db->writeTxn([&] { scriptsCollection(*db).put(*read); });
    EXPECT_EQ(scriptsCollection(*db).count(), 1);
    EXPECT_EQ(scriptsCollection(*db).get(id)->title, QStringLiteral("Talk 2"));
    EXPECT_EQ(storedInt("SELECT isPersisted FROM OraScript WHERE id = ?1", id), 1);
}

TEST_F(DatabaseTest, MissingValuesReadAsDefaults)
{
    // A row with nothing but an id, written past put and its conversions. Missing texts read as
    // empty, the creation date as the epoch, and the word count as the smallest qint64 rather than
    // 0, so code that uses wordCount has to expect that value.
    db->connection().exec("INSERT INTO OraScript (id) VALUES (7)");
    std::optional<OraScript> read = scriptsCollection(*db).get(7);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->title, QString());
    EXPECT_EQ(read->content, QString());
    EXPECT_TRUE(read->tags.isEmpty());
    EXPECT_FALSE(read->uuid);
    EXPECT_FALSE(read->lastSyncedAt);
    EXPECT_EQ(read->createdAt.toMSecsSinceEpoch(), 0);
    EXPECT_EQ(read->wordCount, std::numeric_limits<qint64>::min());
}

TEST_F(DatabaseTest, DuplicateUuidIsRefusedAndTheWholeTransactionRolledBack)
{
    const QString uuid = QStringLiteral("abcdef12-2222-4333-8444-55555555aaaa");
    const qint64 firstId =
        db->writeTxn([&] { return scriptsCollection(*db).put(makeScript("First", uuid, utcAt(1))); });
    // Attached after the first commit, so that commit is not among the counted notices.
    ChangeRecorder changes(db.get());

    // The first put is valid and the second repeats a stored uuid. The exception has to leave
    // writeTxn, take the valid row with it, and leave neither a notice nor an open transaction
    // behind.
    EXPECT_THROW(db->writeTxn([&] {
        scriptsCollection(*db).put(makeScript("Unrelated", QStringLiteral("other"), utcAt(2)));
        scriptsCollection(*db).put(makeScript("Second", uuid, utcAt(3)));
    }),
                 DatabaseError);

    const QList<OraScript> all = scriptsCollection(*db).getAll();
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all.first().id, firstId);
    EXPECT_EQ(all.first().title, QStringLiteral("First"));
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FALSE(db->inWriteTransaction());

    // Scripts without a uuid are not constrained; the database stays usable.
    OraScript noUuid = makeScript("A", QString(), utcAt(4));
    // Absent rather than empty: SQLite treats NULLs in a unique index as distinct, while two empty
    // texts would be duplicates of each other.
    noUuid.uuid.reset();
    db->writeTxn([&] { scriptsCollection(*db).putAll({noUuid, noUuid}); });
    EXPECT_EQ(scriptsCollection(*db).count(), 3);
    EXPECT_EQ(scriptsCollection(*db).findFirst(uuidEqualTo(uuid))->id, firstId);
    // The lookup tells letter case apart: the stored uuid is in lower case, so its upper-case form
    // finds nothing.
    EXPECT_FALSE(scriptsCollection(*db).findFirst(uuidEqualTo(uuid.toUpper())));
}

TEST_F(DatabaseTest, WatchersHearOfEachCommitThatTouchedTheirCollection)
{
    ChangeRecorder changes(db.get());
    db->writeTxn([&] { scriptsCollection(*db).put(makeScript("A", "a", utcAt(1))); });
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.collections.at(0), QStringLiteral("OraScript"));

    RecentRecording recording;
    recording.path = QStringLiteral("/videos/a.mov");
    db->writeTxn([&] { recordingsCollection(*db).put(recording); });
    ASSERT_EQ(changes.count(), 2);
    EXPECT_EQ(changes.collections.at(1), QStringLiteral("RecentRecording"));

    // Reads and failed writes say nothing; writes outside a transaction are refused.
    scriptsCollection(*db).getAll();
    // The exception undoes the put before it and is passed on by writeTxn. The put after this
    // block fails for another reason: no transaction surrounds it.
    EXPECT_THROW(db->writeTxn([&] {
        scriptsCollection(*db).put(makeScript("B", "b", utcAt(2)));
        throw DatabaseError(QStringLiteral("stop"));
    }),
                 DatabaseError);
    EXPECT_THROW(scriptsCollection(*db).put(makeScript("C", "c", utcAt(3))), DatabaseError);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(scriptsCollection(*db).count(), 1);
}

TEST_F(DatabaseTest, RecordingWithAStoredPathReplacesIt)
{
    RecentRecording first;
    first.path = QStringLiteral("/videos/take.mov");
    first.createdAtMillis = 1'700'000'000'123;
    first.durationSeconds = 12;
    first.quality = QStringLiteral("1080p30");
    first.galleryError = QStringLiteral("denied");
    // second keeps the path of first, so storing it must replace that row, while other adds one.
    // Its time is one second later and that of other five seconds earlier, which puts second at
    // the head of the newest-first list.
    RecentRecording second = first;
    second.createdAtMillis += 1000;
    second.savedToGallery = true;
    second.galleryError.reset();
    second.galleryAssetId = QStringLiteral("asset-1");
    RecentRecording other = first;
    other.path = QStringLiteral("/videos/other.mov");
    other.createdAtMillis -= 5000;

    auto recordings = recordingsCollection(*db);
    db->writeTxn([&] {
        recordings.put(first);
        recordings.put(other);
    });
    const qint64 secondId = db->writeTxn([&] { return recordings.put(second); });

    const QList<RecentRecording> all = recordings.getAllNewestFirst();
    ASSERT_EQ(all.size(), 2);
    second.id = secondId;
    EXPECT_EQ(all.at(0), second);
    EXPECT_EQ(all.at(1).path, other.path);
    EXPECT_EQ(storedInt("SELECT createdAt FROM RecentRecording WHERE id = ?1", secondId),
              second.createdAtMillis * 1000);
}

TEST(RecentRecordingJson, KeysInDocumentedOrderWithNulls)
{
    RecentRecording recording;
    recording.path = QStringLiteral("/v/\"a\".mov");
    recording.createdAtMillis = 5;
    recording.durationSeconds = 3;
    recording.quality = QStringLiteral("auto");
    recording.galleryAssetId = QStringLiteral("x");
    // Compared as bytes, because the key order is part of the format and unset optionals are
    // written as null rather than left out. A QJsonObject would sort the keys by name.
    EXPECT_EQ(
        recording.toJsonText(),
        QByteArray(R"({"path":"/v/\"a\".mov","createdAtMillis":5,"durationSeconds":3,"quality":"auto",)"
                   R"("savedToGallery":false,"galleryError":null,"galleryAssetId":"x","localCopyDeleted":false})"));
    // The text carries no id; the two are equal because the recording was never stored and both
    // ids are still the default.
    RecentRecording back = RecentRecording::fromJson(QJsonDocument::fromJson(recording.toJsonText()).object());
    EXPECT_EQ(back, recording);
}

TEST_F(DatabaseTest, ReaderThreadSeesCommitsNewestFirstWithoutDeleted)
{
    auto scripts = scriptsCollection(*db);
    db->writeTxn([&] {
        scripts.put(makeScript("Old", "u1", utcAt(1)));
        scripts.put(makeScript("New", "u2", utcAt(3)));
        OraScript deleted = makeScript("Gone", "u3", utcAt(4));
        // The latest of the four scripts, so it would head the list if deleted ones were not
        // filtered out.
        deleted.isDeleted = true;
        scripts.put(deleted);
        // Same instant held in local time sorts by instant.
        scripts.put(makeScript("Middle", "u4", utcAt(2).toLocalTime()));
    });

    std::optional<QStringList> titles;
    QObject context;
    // The first function works on the connection it is handed and uses nothing of the test; the
    // second takes the result or the error. It writes to titles by reference, so titles has to
    // outlive the read.
    db->readAsync<QStringList>(
        &context,
        [](SqliteConnection &connection) {
            QStringList result;
            for (const OraScript &script : ScriptCollection::readActiveNewestFirst(connection))
                result.append(script.title);
            return result;
        },
        [&](std::optional<QStringList> result, const QString &error) {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            // A failed read still fills titles, so the wait ends and the comparison below shows
            // the failure.
            titles = result.value_or(QStringList{QStringLiteral("error")});
        });
    ASSERT_TRUE(waitUntil([&] { return titles.has_value(); }));
    EXPECT_EQ(*titles, (QStringList{"New", "Middle", "Old"}));
}

TEST(DatabaseOpenFailure, NotADatabaseIsReportedAndLeftAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("oratelle_db.sqlite"));
    QByteArray garbage(8192, 'x');
    // Puts 16 other bytes where SQLite expects its 16-byte signature; the length stays 8192.
    garbage.replace(0, 16, "not sqlite here!");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    try {
        openTestDatabase(dir.path());
        FAIL() << "opened a file that is not a database";
    } catch (const DatabaseError &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("file is not a database")))
            << error.message().toStdString();
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The refused open must not have changed a single byte, for instance by writing a new header.
    EXPECT_EQ(file.readAll(), garbage);

    // Once the cause is gone, the next attempt works.
    file.close();
    QFile::remove(path);
    EXPECT_NO_THROW(openTestDatabase(dir.path()));
}

TEST(DatabaseOpenFailure, LockedDatabaseFailsUntilTheLockIsReleased)
{
    QTemporaryDir dir;
    {
        // Closed at the end of this block, so that the only lock in play later is the holder's.
        auto created = openTestDatabase(dir.path());
        created->writeTxn([&] { scriptsCollection(*created).put(makeScript("Kept", "k", utcAt(1))); });
    }
    const QString path = dir.filePath(QStringLiteral("oratelle_db.sqlite"));
    auto holder = std::make_unique<SqliteConnection>(path, SqliteConnection::Mode::ReadWrite);
    // In WAL mode BEGIN EXCLUSIVE alone still admits readers; exclusive locking mode keeps other
    // connections out as well.
    holder->exec("PRAGMA locking_mode=EXCLUSIVE");
    holder->exec("BEGIN EXCLUSIVE");

    try {
        openTestDatabase(dir.path());
        FAIL() << "opened a locked database";
    } catch (const DatabaseError &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("locked"))) << error.message().toStdString();
    }

    holder->exec("COMMIT");
    // In exclusive locking mode a commit does not give up the file lock; closing the connection
    // does.
    holder.reset();
    auto reopened = openTestDatabase(dir.path());
    EXPECT_EQ(scriptsCollection(*reopened).count(), 1);
}

TEST(DatabaseOpenFailure, ReadOnlyFileIsAnOpenFailure)
{
    QTemporaryDir dir;
    // Creates a valid database. The returned object is dropped at the end of the statement, so it
    // is closed before the read-only attempt.
    openTestDatabase(dir.path());
    const QString path = dir.filePath(QStringLiteral("oratelle_db.sqlite"));
    // SQLite opens a write-protected file read-only; a connection opened read-only is that
    // state for every user, root included.
    AppDatabase::Options readOnly;
    readOnly.busyTimeoutMs = 0;
    readOnly.openConnection = [](const QString &file) {
        return std::make_unique<SqliteConnection>(file, SqliteConnection::Mode::ReadOnly);
    };
    try {
        AppDatabase::open(dir.path(), readOnly);
        FAIL() << "opened a read-only database";
    } catch (const DatabaseError &error) {
        // The message is compared whole, path included, and the SQLite result code has to reach
        // the caller with it.
        EXPECT_EQ(error.message(), QStringLiteral("Unable to open database %1: the file is read-only").arg(path));
        EXPECT_EQ(error.code(), SQLITE_READONLY);
    }
    EXPECT_NO_THROW(openTestDatabase(dir.path()));
}
