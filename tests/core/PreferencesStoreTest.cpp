#include "core/PreferencesStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(PreferencesStoreTest, RoundTripsEveryValueKindThroughTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nested/preferences.json"));
    {
        PreferencesStore store(path);
        EXPECT_TRUE(store.loadError().isEmpty());
        EXPECT_TRUE(store.setString(QStringLiteral("app_settings"), QStringLiteral("{\"language\":\"ja-JP\"}")));
        EXPECT_TRUE(store.setInt(QStringLiteral("count"), 9007199254740993LL));
        EXPECT_TRUE(store.setDouble(QStringLiteral("seconds"), 12.5));
        EXPECT_TRUE(store.setBool(QStringLiteral("default_scripts_v3"), true));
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
    EXPECT_EQ(failing.getString(QStringLiteral("k")), QStringLiteral("v"));
    EXPECT_FALSE(store.setDouble(QStringLiteral("nan"), std::nan("")));
}

TEST(PreferencesStoreTest, EveryCorruptFileIsKeptAsideUnderItsOwnName)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    const QByteArray damaged[] = {QByteArray("{\"app_settings\": "), QByteArray("[1, 2]")};
    for (const QByteArray &bytes : damaged) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        PreferencesStore store(path);
        EXPECT_FALSE(store.loadError().isEmpty());
        EXPECT_TRUE(store.keys().isEmpty());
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
    EXPECT_TRUE(contents.contains(damaged[0]));
    EXPECT_TRUE(contents.contains(damaged[1]));
}

TEST(PreferencesStoreTest, DefaultPathIsInTheUserConfigFolder)
{
    EXPECT_TRUE(PreferencesStore::defaultPath().endsWith(QStringLiteral("/oratelle/preferences.json")));
}
