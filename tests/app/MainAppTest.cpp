#include "app/ui/MainApp.h"
#include "core/AppLocalizations.h"
#include "core/SharedPreferencesProvider.h"
#include "core/StateError.h"
#include "settings/SettingsStore.h"
#include "support/Screenshots.h"
#include "teleprompter/chrome/ui/PrompterChromeTheme.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct MainAppFixture : ::testing::Test {
    QTemporaryDir dir;
    std::shared_ptr<PreferencesStore> store =
        std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("preferences.json")));
    ProviderContainer container{{sharedPreferencesProvider.overrideWithValue(store)}};
    MainApp::SystemPreferences system{false, {QStringLiteral("en-US")}};
    int runs = 0;
    bool failRuns = false;

    std::unique_ptr<MainApp> makeApp()
    {
        return std::make_unique<MainApp>(
            container,
            [this] {
                ++runs;
                return QList<StartupStep>{StartupStep{"step", [this](StartupStepDone done) {
                                                          done(failRuns
                                                                   ? std::make_exception_ptr(StateError(QStringLiteral(
                                                                         "Supabase requires an HTTPS backend URL")))
                                                                   : nullptr);
                                                      }}};
            },
            [](QWidget *parent) { return new QWidget(parent); }, StartupGate::RunObserver(), [this] { return system; });
    }
    void storeSettings(const AppSettingsChanges &changes)
    {
        store->setString(appSettingsKey, settingsToJsonText(settingsCopyWith(defaultAppSettings(), changes)));
    }
    QString progressText(MainApp &app) { return app.gate()->progressView()->findChildren<QLabel *>().last()->text(); }
};

// Calls onChange whenever the watched widget gets QEvent::LanguageChange.
class LanguageChangeSpy : public QObject
{
public:
    LanguageChangeSpy(QWidget *watched, std::function<void()> onChange) : m_onChange(std::move(onChange))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::LanguageChange)
            m_onChange();
        return false;
    }

private:
    std::function<void()> m_onChange;
};

} // namespace

TEST_F(MainAppFixture, ThemeFollowsThemeModeAndTheSystem)
{
    struct Case {
        const char *themeMode;
        bool systemDark;
        bool expectedDark;
    } cases[] = {{"dark", false, true},    {"light", true, false}, {"system", true, true},
                 {"system", false, false}, {"sepia", true, true},  {"sepia", false, false}};
    for (const auto &c : cases) {
        storeSettings({.themeMode = QString::fromUtf8(c.themeMode)});
        container.invalidate(settingsProvider);
        system.prefersDark = c.systemDark;
        auto app = makeApp();
        EXPECT_EQ(app->isDarkTheme(), c.expectedDark) << c.themeMode << " " << c.systemDark;
        EXPECT_EQ(app->palette().color(QPalette::Window),
                  c.expectedDark ? QColor(0x0B, 0x12, 0x20) : QColor(0xF5, 0xF6, 0xFA));
    }
}

TEST_F(MainAppFixture, UiLanguageFromTheSettingOrTheSystem)
{
    struct Case {
        const char *language;
        QStringList systemLanguages;
        const char *progress;
    } cases[] = {
        {"zh-Hant", {"en-US"}, "正在初始化..."},
        {"ja-JP", {"zh-Hant-TW"}, "初期化中..."},
        {"system", {"zh-Hant-TW", "en-US"}, "正在初始化..."},
        {"system", {"fr-FR", "en-GB"}, "Initializing..."},
        {"system", {"fr-FR"}, "正在初始化..."},
        {"en-US", {"ja-JP"}, "Initializing..."},
    };
    for (const auto &c : cases) {
        storeSettings({.language = QString::fromUtf8(c.language)});
        container.invalidate(settingsProvider);
        system.uiLanguages = c.systemLanguages;
        auto app = makeApp();
        EXPECT_EQ(progressText(*app), QString::fromUtf8(c.progress)) << c.language;
    }
    // Traditional and simplified Chinese differ on the failure texts; a Taiwan system reads traditional.
    storeSettings({.language = QStringLiteral("system")});
    container.invalidate(settingsProvider);
    system.uiLanguages = {QStringLiteral("zh-TW")};
    failRuns = true;
    auto app = makeApp();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->gate()->phase() == StartupGate::Phase::failed; }));
    EXPECT_EQ(app->gate()->retryButton()->text(), QStringLiteral("重試"));
}

TEST_F(MainAppFixture, SettingChangesRestyleWithoutRestartingTheGate)
{
    auto app = makeApp();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->gate()->phase() == StartupGate::Phase::ready; }));
    auto notifier = container.notifier(settingsProvider);
    notifier->setThemeMode(QStringLiteral("dark"));
    // The palette fades from the light one to the dark one.
    EXPECT_TRUE(app->isDarkTheme());
    EXPECT_EQ(app->palette().color(QPalette::Window), QColor(0xF5, 0xF6, 0xFA));
    notifier->setAppLanguage(QStringLiteral("zh-Hant"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->localizations().language() == AppUiLanguage::traditionalChinese; }));
    app->finishThemeAnimation();
    EXPECT_EQ(app->palette().color(QPalette::Window), QColor(0x0B, 0x12, 0x20));
    EXPECT_EQ(QApplication::palette().color(QPalette::WindowText), QColor(0xE5, 0xE7, 0xEB));
    // Widgets deep in the home take the dark palette too, although a style sheet is in effect.
    EXPECT_EQ(app->gate()->home()->palette().color(QPalette::Window), QColor(0x0B, 0x12, 0x20));
    EXPECT_EQ(app->localizations().language(), AppUiLanguage::traditionalChinese);
    EXPECT_EQ(&appLocalizationsOf(app->gate()->home()), &TraditionalChineseLocalizations::instance());
    EXPECT_EQ(app->gate()->phase(), StartupGate::Phase::ready);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(app->appTheme().extension<PrompterChromeTheme>()) << "the theme carries the prompter chrome";
    EXPECT_EQ(prompterChromeThemeOf(app->gate()->home()).controlSize, 48);
}

TEST_F(MainAppFixture, SwitchingTheLanguageRetranslatesGateAndHomeAtOnce)
{
    struct Case {
        const char *setting;
        const char *name;
        const char *progress;
        const char *failureTitle;
        const char *retry;
    } cases[] = {
        {"ja-JP", "ja", "初期化中...", "初期化に失敗しました。再試行してください", "再試行"},
        {"zh-Hant", "zh_TW", "正在初始化...", "初始化失敗，請重試", "重試"},
        {"zh-CN", "zh_CN", "正在初始化...", "初始化失败，请重试", "重试"},
        {"en-US", "en", "Initializing...", "Initialization failed, please retry", "Retry"},
    };
    failRuns = true;
    auto app = makeApp();
    app->resize(640, 400);
    app->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->gate()->phase() == StartupGate::Phase::failed; }));
    auto notifier = container.notifier(settingsProvider);
    QLabel *failureTitle = app->gate()->failureView()->findChildren<QLabel *>().first();
    for (const auto &c : cases) {
        notifier->setAppLanguage(QString::fromUtf8(c.setting));
        // No event loop turn in between: the visible texts are already the new language's.
        EXPECT_EQ(failureTitle->text(), QString::fromUtf8(c.failureTitle)) << c.setting;
        EXPECT_EQ(app->gate()->retryButton()->text(), QString::fromUtf8(c.retry)) << c.setting;
        EXPECT_EQ(progressText(*app), QString::fromUtf8(c.progress)) << c.setting;
        saveScreenshot(app.get(), QStringLiteral("language-switch-failure-%1.png").arg(QString::fromUtf8(c.name)));
    }

    // The home below the gate follows the same switch.
    failRuns = false;
    QTest::mouseClick(app->gate()->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->gate()->phase() == StartupGate::Phase::ready; }));
    QWidget *home = app->gate()->home();
    ASSERT_NE(home, nullptr);
    int homeChanges = 0;
    LanguageChangeSpy spy(home, [&] { ++homeChanges; });
    for (const auto &c : cases) {
        notifier->setAppLanguage(QString::fromUtf8(c.setting));
        EXPECT_EQ(homeChanges, 1) << c.setting;
        EXPECT_EQ(QCoreApplication::translate("StartupGate", "Retry"), QString::fromUtf8(c.retry)) << c.setting;
        // The translator's own (posted) notice follows; the test counts each switch apart.
        QCoreApplication::processEvents();
        homeChanges = 0;
    }
}

TEST(MainAppPalette, LerpMeetsBothEnds)
{
    const QPalette light = buildLightTheme().palette;
    const QPalette dark = buildDarkTheme().palette;
    EXPECT_EQ(lerpPalette(light, dark, 0).color(QPalette::Window), light.color(QPalette::Window));
    EXPECT_EQ(lerpPalette(light, dark, 1).color(QPalette::Base), dark.color(QPalette::Base));
    EXPECT_EQ(lerpPalette(light, dark, 0.5).color(QPalette::Window), QColor(0x80, 0x84, 0x8D));
}

TEST_F(MainAppFixture, ScreenshotsOfProgressAndFailureViews)
{
    failRuns = true;
    for (const char *language : {"en-US", "zh-Hant"}) {
        storeSettings({.language = QString::fromUtf8(language)});
        container.invalidate(settingsProvider);
        auto app = makeApp();
        app->resize(800, 600);
        app->show();
        saveScreenshot(app.get(), QStringLiteral("startup-progress-%1.png").arg(QString::fromUtf8(language)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return app->gate()->phase() == StartupGate::Phase::failed; }));
        saveScreenshot(app.get(), QStringLiteral("startup-failure-%1.png").arg(QString::fromUtf8(language)));
        const QString expectedTitle = QString::fromUtf8(language) == QLatin1String("en-US")
                                          ? QStringLiteral("Initialization failed, please retry")
                                          : QStringLiteral("初始化失敗，請重試");
        bool titleFound = false;
        for (QLabel *label : app->gate()->failureView()->findChildren<QLabel *>())
            titleFound |= label->text() == expectedTitle;
        EXPECT_TRUE(titleFound) << language;
    }
}
