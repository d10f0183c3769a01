#include "app/ui/AppMain.h"
#include "app/ui/MainApp.h"
#include "core/PreferencesStore.h"
#include "settings/SettingsStore.h"

#include "library/DatabaseService.h"
#include "support/TestWait.h"
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
bool waitForPhase(StartupGate *gate, StartupGate::Phase phase)
{
    return waitUntil([&] { return gate->phase() == phase; });
}
} // namespace

// The whole entry with an empty configuration folder: an http backend URL
// stops start-up; Retry with a valid one runs the services again and reaches
// the home, and the first start has stored the default settings.
TEST(AppMainTest, FirstStartFromAnEmptyConfigFolder)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    qputenv("ORATELLE_BACKEND_URL", "http://backend.example");

    QMainWindow window;
    window.resize(800, 600);
    appMain(window);
    window.show();
    auto *app = qobject_cast<MainApp *>(window.centralWidget());
    ASSERT_NE(app, nullptr);
    ASSERT_NE(rootProviderContainer(), nullptr);
    StartupGate *gate = app->gate();
    EXPECT_EQ(gate->phase(), StartupGate::Phase::progress);

    ASSERT_TRUE(waitForPhase(gate, StartupGate::Phase::failed));
    EXPECT_EQ(gate->errorText(), QStringLiteral("Supabase requires an HTTPS backend URL"));

    qputenv("ORATELLE_BACKEND_URL", "https://backend.example");
    gate->retryButton()->click();
    ASSERT_TRUE(waitForPhase(gate, StartupGate::Phase::ready));
    ASSERT_NE(gate->home(), nullptr);
    EXPECT_NE(gate->home()->findChild<QWidget *>(QStringLiteral("DesktopHomeScreen")), nullptr);

    PreferencesStore stored(config.filePath(QStringLiteral("oratelle/preferences.json")));
    const QString text = stored.getString(appSettingsKey).value_or(QString());
    EXPECT_TRUE(text.startsWith(QStringLiteral("{\"fontSize\":32.0,\"lineHeight\":1.8,"))) << text.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(text.toUtf8()).object().size(), 43);
    qunsetenv("ORATELLE_BACKEND_URL");

    // Quitting disposes the widgets, the providers and the database while the application
    // object still exists, not in static destruction after it.
    EXPECT_TRUE(databaseServiceInstance().isOpen());
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    EXPECT_EQ(window.centralWidget(), nullptr);
    EXPECT_EQ(rootProviderContainer(), nullptr);
    EXPECT_FALSE(databaseServiceInstance().isOpen());
}
