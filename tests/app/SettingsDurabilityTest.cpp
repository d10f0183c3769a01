// A setting changed in the app reaches the preferences file within the store's write delay: the
// real program, killed (SIGKILL, as a crash would end it) once that delay has passed after the
// change, keeps it.
#include "core/PreferencesStore.h"
#include "settings/SettingsStore.h"
#include "support/TestWait.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

namespace {
// Room for the write itself (a synced file on a busy machine) after the delay.
constexpr int writeTimeMs = 1000;
} // namespace

TEST(SettingsDurabilityTest, AChangeSurvivesAKillOnceTheWriteDelayHasPassed)
{
    QTemporaryDir home;
    const QString script = home.filePath(QStringLiteral("change-theme.txt"));
    QFile scriptFile(script);
    ASSERT_TRUE(scriptFile.open(QIODevice::WriteOnly));
    scriptFile.write(QStringLiteral("click menu-settings\n"
                                    "waitfor settings-appearance-theme-mode-dark\n"
                                    "click settings-appearance-theme-mode-dark\n"
                                    "wait %1\n"
                                    "mark changed\n"
                                    "wait 60000\n")
                         .arg(PreferencesStore::defaultWriteDelayMs + writeTimeMs)
                         .toUtf8());
    scriptFile.close();

    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    env.remove(QStringLiteral("XDG_DATA_HOME"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ORATELLE_UI_SCRIPT"), script);
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::SeparateChannels);
    app.start(qEnvironmentVariable("ORATELLE_BINARY_DIR") + QStringLiteral("/Oratelle"), {});
    ASSERT_TRUE(app.waitForStarted());
    QByteArray out;
    const bool marked = waitUntil(
        [&] {
            out += app.readAllStandardOutput();
            return out.contains("ui-mark changed") || app.state() == QProcess::NotRunning;
        },
        60000);
    ASSERT_TRUE(marked && out.contains("ui-mark changed")) << app.readAllStandardError().toStdString();
    ::kill(pid_t(app.processId()), SIGKILL);
    ASSERT_TRUE(app.waitForFinished(10000));
    EXPECT_EQ(app.exitStatus(), QProcess::CrashExit);

    const PreferencesStore stored(home.filePath(QStringLiteral(".config/oratelle/preferences.json")));
    const QJsonObject settings =
        QJsonDocument::fromJson(stored.getString(appSettingsKey).value_or(QString()).toUtf8()).object();
    EXPECT_EQ(settings.value(QStringLiteral("themeMode")).toString(), QStringLiteral("dark"));
}
