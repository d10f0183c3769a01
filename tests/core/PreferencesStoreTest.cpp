/*
 * Exercises a key-value store that keeps its values in memory and mirrors them to a JSON file.
 * Setters either write at once or leave a deferred change waiting until a delay passes, a flush is
 * asked for, another setter writes, or the store is destroyed. The tests compare the two sides by
 * reading back through the store, through a second store on the same path, or straight from the
 * file. Damaged or oversized files are set aside on load, and the store then starts empty. Tests
 * that write use a temporary folder of their own.
 */
#include "core/PreferencesStore.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/TestWait.h"

TEST(PreferencesStoreTest, RoundTripsEveryValueKindThroughTheFile)
{
    QTemporaryDir dir;
    // The folder "nested" does not exist yet, so the first write has to create it.
    const QString path = dir.filePath(QStringLiteral("nested/preferences.json"));
    {
        // The inner scope ends this store before the reload, so the values checked afterwards can
        // only have come from the file.
        PreferencesStore store(path);
        EXPECT_TRUE(store.loadError().isEmpty());
        EXPECT_TRUE(store.setString(QStringLiteral("app_settings"), QStringLiteral("{\"language\":\"ja-JP\"}")));
        // This is 2^53 + 1, which a double cannot hold. It would come back as 9007199254740992 if
        // integers passed through a floating-point number on their way to or from the file.
        EXPECT_TRUE(store.setInt(QStringLiteral("count"), 9007199254740993LL));
        EXPECT_TRUE(store.setDouble(QStringLiteral("seconds"), 12.5));
        EXPECT_TRUE(store.setBool(QStringLiteral("default_scripts_v3"), true));
        // The empty entry must keep its place in the list and not be dropped on saving or loading.
        EXPECT_TRUE(store.setStringList(QStringLiteral("tags"), {QStringLiteral("a"), QString()}));
        EXPECT_TRUE(store.setBool(QStringLiteral("gone"), false));
        EXPECT_TRUE(store.remove(QStringLiteral("gone")));
    }
    PreferencesStore reloaded(path);
    EXPECT_EQ(reloaded.getString(QStringLiteral("app_settings")), QStringLiteral("{\"language\":\"ja-JP\"}"));
    EXPECT_EQ(reloaded.getInt(QStringLiteral("count")), 9007199254740993LL);
    EXPECT_EQ(reloaded.getDouble(QStringLiteral("seconds")), 12.5);
    EXPECT_EQ(reloaded.getBool(QStringLiteral("default_scripts_v3")), true);
    EXPECT_EQ(reloaded.getStringList(QStringLiteral("tags")), QStringList({QStringLiteral("a"), QString()}));
    EXPECT_FALSE(reloaded.containsKey(QStringLiteral("gone")));

    // Wrong types read as absent; an integral real reads as an integer and vice versa.
    EXPECT_EQ(reloaded.getInt(QStringLiteral("app_settings")), std::nullopt);
    EXPECT_EQ(reloaded.getBool(QStringLiteral("count")), std::nullopt);
    // 12.5 has a fraction, so the integer read gives nothing rather than a truncated 12, while the
    // 3.0 stored next reads as 3.
    EXPECT_EQ(reloaded.getInt(QStringLiteral("seconds")), std::nullopt);
    EXPECT_TRUE(reloaded.setDouble(QStringLiteral("whole"), 3.0));
    EXPECT_EQ(reloaded.getInt(QStringLiteral("whole")), 3);
    EXPECT_EQ(reloaded.getDouble(QStringLiteral("default_scripts_v3")), std::nullopt);
}

TEST(PreferencesStoreTest, WritesAtomicallyAndReportsFailures)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    PreferencesStore store(path);
    ASSERT_TRUE(store.setString(QStringLiteral("k"), QStringLiteral("v")));
    // No temporary file is left next to the store.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("preferences.json")});

    // A folder where the file should be: the write fails, the old file is untouched by a partial write.
    const QString blocked = dir.filePath(QStringLiteral("blocked"));
    QDir().mkpath(blocked + QStringLiteral("/preferences.json"));
    PreferencesStore failing(blocked + QStringLiteral("/preferences.json"));
    EXPECT_FALSE(failing.setString(QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_FALSE(failing.error().isEmpty());
    // A failed write does not roll the change back: the setter returned false, yet memory holds
    // the new value. Callers must not take false to mean that the old value is still in force.
    EXPECT_EQ(failing.getString(QStringLiteral("k")), QStringLiteral("v"));
    // JSON has no way to write NaN, so the setter refuses it although the path is writable.
    EXPECT_FALSE(store.setDouble(QStringLiteral("nan"), std::nan("")));
}

namespace {
// What the file holds under the key now, or nothing.
std::optional<QString> onDisk(const QString &path, const QString &key)
{
    // Reads the file directly, so a value that exists only in a store's memory does not show up. A
    // missing file, broken JSON, an absent key and a value that is not a string all give nothing.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonValue value = QJsonDocument::fromJson(file.readAll()).object().value(key);
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}
} // namespace

TEST(PreferencesStoreTest, DeferredChangesReachTheFileTogetherOffTheCallingThread)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    const QString key = QStringLiteral("app_settings");
    {
        // A long delay: a burst of changes is in memory at once and on disk only when written.
        PreferencesStore store(path, 60'000);
        // Each change replaces the waiting one under the same key, so only the last, 50, has to be
        // written.
        for (int tick = 1; tick <= 50; ++tick)
            store.setStringDeferred(key, QString::number(tick));
        EXPECT_EQ(store.getString(key), QStringLiteral("50"));
        EXPECT_EQ(onDisk(path, key), std::nullopt);
        store.flushSoon();
        // Polled, because flushSoon only asks for the write and may return before the file has
        // changed.
        EXPECT_TRUE(waitUntil([&] { return onDisk(path, key) == QStringLiteral("50"); }));

        // A setter that writes at once takes the waiting change along.
        store.setStringDeferred(key, QStringLiteral("51"));
        // Only the flag is set here, but the file is written as a whole, so 51 goes out with it
        // long before the delay of 60'000 has passed.
        EXPECT_TRUE(store.setBool(QStringLiteral("flag"), true));
        EXPECT_EQ(onDisk(path, key), QStringLiteral("51"));

        // The destructor writes what still waits.
        store.setStringDeferred(key, QStringLiteral("52"));
        // Still the old value, which shows that the 52 found after the scope was written by the
        // destructor.
        EXPECT_EQ(onDisk(path, key), QStringLiteral("51"));
    }
    EXPECT_EQ(onDisk(path, key), QStringLiteral("52"));

    // Within the delay the file follows without being asked.
    PreferencesStore quick(path, 20);
    quick.setStringDeferred(key, QStringLiteral("53"));
    EXPECT_TRUE(waitUntil([&] { return onDisk(path, key) == QStringLiteral("53"); }));
    EXPECT_TRUE(quick.flush());
}

TEST(PreferencesStoreTest, AFailedDeferredWriteIsReportedAndTriedAgainByFlush)
{
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("blocked"));
    QFile file(blocker);
    // An ordinary file takes the name the store needs for its folder, so creating that folder
    // fails until the file is removed.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    PreferencesStore store(blocker + QStringLiteral("/preferences.json"), 60'000);
    store.setStringDeferred(QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_EQ(store.getString(QStringLiteral("k")), QStringLiteral("v"));
    EXPECT_FALSE(store.flush());
    EXPECT_TRUE(store.error().startsWith(QStringLiteral("Cannot create folder"))) << store.error().toStdString();
    // Once the folder can be made, the next flush writes what was kept in memory.
    ASSERT_TRUE(QFile::remove(blocker));
    // No setter is called between the two flushes: the failed change stayed waiting, and success
    // also clears the earlier error.
    EXPECT_TRUE(store.flush());
    EXPECT_TRUE(store.error().isEmpty());
    EXPECT_EQ(onDisk(blocker + QStringLiteral("/preferences.json"), QStringLiteral("k")), QStringLiteral("v"));
}

TEST(PreferencesStoreTest, EveryCorruptFileIsKeptAsideUnderItsOwnName)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    // Two kinds of damage: JSON cut off in the middle, and JSON that parses but has an array at
    // the top where the store needs an object.
    const QByteArray damaged[] = {QByteArray("{\"app_settings\": "), QByteArray("[1, 2]")};
    for (const QByteArray &bytes : damaged) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        PreferencesStore store(path);
        EXPECT_FALSE(store.loadError().isEmpty());
        EXPECT_TRUE(store.keys().isEmpty());
        // Writing after a failed load must work and puts a fresh file at the path. The next round
        // overwrites that file with the second damaged content.
        EXPECT_TRUE(store.setBool(QStringLiteral("x"), true));
    }
    // The second corruption does not replace the first copy.
    const QStringList copies =
        QDir(dir.path()).entryList({QStringLiteral("preferences.json.corrupt-*")}, QDir::Files, QDir::Name);
    ASSERT_EQ(copies.size(), 2);
    QList<QByteArray> contents;
    for (const QString &name : copies) {
        QFile aside(dir.filePath(name));
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        contents << aside.readAll();
    }
    // Looked up by content, since the order of the copies' names need not follow the order of the
    // damage.
    EXPECT_TRUE(contents.contains(damaged[0]));
    EXPECT_TRUE(contents.contains(damaged[1]));
}

TEST(PreferencesStoreTest, AnOversizedFileIsNeverReadNorWrittenOver)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    // Valid JSON of a number array just past the limit: read whole it would load.
    QByteArray huge = "{\"app_settings\": \"{}\", \"n\": [0";
    // Each step adds two bytes, so the loop stops one or two bytes past the limit, and the closing
    // brackets add two more.
    while (huge.size() <= PreferencesStore::maxFileBytes)
        huge += ",0";
    huge += "]}";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(huge);
    file.close();

    PreferencesStore store(path);
    EXPECT_TRUE(store.keys().isEmpty());
    EXPECT_TRUE(store.loadError().contains(QStringLiteral("larger than"))) << store.loadError().toStdString();
    // The user's file is kept whole aside; the store writes a new one beside it.
    ASSERT_FALSE(store.setAsidePath().isEmpty());
    QFile aside(store.setAsidePath());
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), huge);
    EXPECT_TRUE(store.setBool(QStringLiteral("x"), true));
    // A second store reads the new file, so the value is known to be on disk and not just in the
    // first store's memory.
    EXPECT_EQ(PreferencesStore(path).getBool(QStringLiteral("x")), true);
}

TEST(PreferencesStoreTest, TheFileIsTheUsersAloneWhateverTheUmask)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("oratelle"));
    const QString path = folder + QStringLiteral("/preferences.json");
    // With a mask of 0 the system removes no permission bits, so narrow modes can only come from
    // the store itself. The mask belongs to the whole process and is put back once the store is
    // gone.
    const mode_t previous = ::umask(0);
    {
        PreferencesStore store(path);
        EXPECT_TRUE(store.setBool(QStringLiteral("x"), true));
    }
    ::umask(previous);
    // Keeps the permission bits and drops the file type. A failed stat gives -1, which matches no
    // expected mode.
    const auto modeOf = [](const QString &name) {
        struct stat info {
        };
        return ::stat(QFile::encodeName(name).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
    };
    EXPECT_EQ(modeOf(folder), 0700);
    EXPECT_EQ(modeOf(path), 0600);
    // A file of an earlier version, readable by all, is narrowed too.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ReadOther));
    // The temporary store writes at once, and that write has to bring 0644 back to 0600.
    PreferencesStore(path).setBool(QStringLiteral("y"), true);
    EXPECT_EQ(modeOf(path), 0600);
}

TEST(PreferencesStoreTest, DefaultPathIsInTheUserConfigFolder)
{
    EXPECT_TRUE(PreferencesStore::defaultPath().endsWith(QStringLiteral("/oratelle/preferences.json")));
}
