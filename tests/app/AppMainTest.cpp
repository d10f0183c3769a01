#include "app/ui/AppMain.h"
#include "app/ui/MainApp.h"
#include "core/PreferencesStore.h"
#include "language/lexicon/CmuDictProvider.h"
#include "language/lexicon/JapaneseDictProvider.h"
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
#include <atomic>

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

    // Dictionaries that count their reads.
    std::atomic<int> dictionaryReads{0};
    const auto countingReader = [&dictionaryReads](QByteArray bytes) -> AssetReader {
        return [&dictionaryReads, bytes](const QString &) {
            ++dictionaryReads;
            return AssetReadResult{bytes, QString()};
        };
    };
    const auto english = std::make_shared<CmuDictProvider>(countingReader(R"({"hello": "HH AH0 L OW1"})"));
    const auto japanese =
        std::make_shared<JapaneseDictProvider>(countingReader(R"({"words": {"東京": ["とうきょう"]}})"));

    QMainWindow window;
    window.resize(800, 600);
    appMain(window,
            {cmuDictionaryProvider.overrideWithValue(english), japaneseDictionaryProvider.overrideWithValue(japanese)});
    window.show();
    auto *app = qobject_cast<MainApp *>(window.centralWidget());
    ASSERT_NE(app, nullptr);
    ASSERT_NE(rootProviderContainer(), nullptr);
    StartupGate *gate = app->gate();
    EXPECT_EQ(gate->phase(), StartupGate::Phase::progress);

    ASSERT_TRUE(waitForPhase(gate, StartupGate::Phase::failed));
    EXPECT_EQ(gate->errorText(), QStringLiteral("Supabase requires an HTTPS backend URL"));
    EXPECT_EQ(dictionaryReads.load(), 0);

    qputenv("ORATELLE_BACKEND_URL", "https://backend.example");
    gate->retryButton()->click();
    ASSERT_TRUE(waitForPhase(gate, StartupGate::Phase::ready));
    ASSERT_NE(gate->home(), nullptr);
    EXPECT_NE(gate->home()->findChild<QWidget *>(QStringLiteral("DesktopHomeScreen")), nullptr);
    // Once the home shows, both dictionaries load in the background, before any prompter asks.
    EXPECT_TRUE(waitUntil([&] { return english->isLoaded() && japanese->isLoaded(); }));
    EXPECT_EQ(english->words()->value(QStringLiteral("hello")), QStringLiteral("HH AH0 L OW1"));
    EXPECT_EQ(dictionaryReads.load(), 2);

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
