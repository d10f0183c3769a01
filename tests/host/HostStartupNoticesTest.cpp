// The program started on damaged preferences: what it keeps, and the one notice it gives.
#include "support/Screenshots.h"
#include "support/TestWait.h"

#include "settings/AppSettings.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A home folder of its own for each start of the program.
struct ProgramHome {
    // The folder lives as long as this object. A test that calls start twice therefore gives the
    // second run whatever the first one wrote.
    QTemporaryDir home;
    QString configFolder() const { return home.filePath(QStringLiteral(".config/oratelle")); }
    QString preferencesPath() const { return configFolder() + QStringLiteral("/preferences.json"); }

    void writePreferences(const QByteArray &bytes) const
    {
        // The program has not run yet, so its settings folder must be made first.
        QDir().mkpath(configFolder());
        QFile file(preferencesPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The settings are JSON kept as a string inside the outer JSON, so they are parsed twice. A
    // missing or unreadable file gives an empty object, and the value checks in the tests then
    // fail.
    QJsonObject storedSettings() const
    {
        QFile file(preferencesPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QString text = QJsonDocument::fromJson(file.readAll()).object().value("app_settings").toString();
        return QJsonDocument::fromJson(text.toUtf8()).object();
    }

    // Starts the program, lets the home paint, dumps what it shows and saves a picture of it.
    QJsonObject start(const QString &screenshot)
    {
        const QString script = home.filePath(QStringLiteral("script.txt"));
        const QString dump = home.filePath(QStringLiteral("dump.json"));
        QFile lines(script);
        EXPECT_TRUE(lines.open(QIODevice::WriteOnly));
        // One step per line: the wait comes first so that the window is filled before its texts
        // are dumped and its picture is taken.
        lines.write(QStringLiteral("wait 300\ndump %1\nshot %2\n").arg(dump, screenshotPath(screenshot)).toUtf8());
        // Closing writes the buffered lines out before the program reads them.
        lines.close();
        // Without this, a second run that made no dump would be judged by the dump of the first.
        QFile::remove(dump);

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Moves the program's home into the temporary folder, away from the settings of the user
        // running the tests.
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("ORATELLE_UI_SCRIPT"), script);
        program.setProcessEnvironment(environment);
        program.start(qEnvironmentVariable("ORATELLE_BINARY_DIR") + QStringLiteral("/Oratelle"), {});
        // Nothing here closes the program. It has to end by itself once the script is done, within
        // 60 seconds.
        EXPECT_TRUE(waitUntil([&] { return program.state() == QProcess::NotRunning; }, 60000));
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
        QFile file(dump);
        // The function returns a value, so it cannot stop the test; without a dump it hands back
        // an empty object.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << "no dump";
        return QJsonDocument::fromJson(file.readAll()).object();
    }
};

QStringList textsOf(const QJsonObject &dump)
{
    QStringList texts;
    for (const QJsonValue &text : dump.value("texts").toArray())
        texts.append(text.toString());
    return texts;
}

QStringList containing(const QStringList &texts, const QString &part)
{
    return texts.filter(part);
}

} // namespace

// One bad value must not cost the user the good ones beside it. The test follows the file through
// two starts: repaired and reported at the first, quiet at the second.
TEST(HostStartupNoticesTest, AnUnreadableSettingResetsAloneAndIsToldOnce)
{
    ProgramHome program;
    // Only fontSize is wrong, a word where a number belongs. The text is kept in a variable
    // because the backup must match it byte for byte.
    const QByteArray stored = R"({"language":"zh-CN","fontSize":"big","lineHeight":2.0})";
    program.writePreferences(QJsonDocument(QJsonObject{{"app_settings", QString::fromUtf8(stored)}}).toJson());

    const QJsonObject first = program.start(QStringLiteral("startup-notice-settings.png"));
    // The language stayed: the menus are Chinese, and so is the notice.
    EXPECT_EQ(first.value("menus").toArray().at(1).toObject().value("title").toString(), QStringLiteral("文件"));
    // The notice is found by the path of the backup, which does not depend on the language.
    const QString kept = program.preferencesPath() + QStringLiteral(".app_settings.bak");
    const QStringList notices = containing(textsOf(first), kept);
    // Exactly one: the damage must be neither passed over nor reported twice.
    ASSERT_EQ(notices.size(), 1) << textsOf(first).join('|').toStdString();
    EXPECT_TRUE(notices.first().startsWith(QStringLiteral("部分设置"))) << notices.first().toStdString();
    EXPECT_EQ(program.storedSettings().value("language").toString(), QStringLiteral("zh-CN"));
    EXPECT_EQ(program.storedSettings().value("lineHeight").toDouble(), 2.0);
    // The bad value was replaced in the file itself by the default, which is why the second start
    // finds nothing to report.
    EXPECT_EQ(program.storedSettings().value("fontSize").toDouble(), defaultAppSettings().fontSize);
    QFile backup(kept);
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    // The backup holds the settings string as it was, bad value included, and not the whole
    // preferences file.
    EXPECT_EQ(backup.readAll(), stored);

    const QJsonObject second = program.start(QStringLiteral("startup-notice-none.png"));
    EXPECT_TRUE(containing(textsOf(second), kept).isEmpty()) << "told once";
}

// Here the outer JSON is broken, so no single setting can be picked out and the whole file is set
// aside.
TEST(HostStartupNoticesTest, AnUnreadablePreferencesFileIsKeptAndNamed)
{
    ProgramHome program;
    program.writePreferences("{\"app_settings\": \"{}\", oops");
    const QJsonObject dump = program.start(QStringLiteral("startup-notice-preferences.png"));
    // The end of the name is chosen by the program, so a pattern finds it.
    const QStringList kept = QDir(program.configFolder()).entryList({QStringLiteral("preferences.json.corrupt-*")});
    ASSERT_EQ(kept.size(), 1);
    // The notice must give the full path of the kept file, so that the user can find it.
    const QStringList notices = containing(textsOf(dump), program.configFolder() + QLatin1Char('/') + kept.first());
    EXPECT_EQ(notices.size(), 1) << textsOf(dump).join('|').toStdString();
}
