/*
 * Exercises parts of the app around its start one by one: deep links, post-startup analytics,
 * chrome and app themes, and the foreground task entry. The link and analytics tests replace the
 * outside world with a scripted link source and a hand-advanced clock, so their results are
 * checked as exact log lines or call lists without real waiting. The theme tests compare computed
 * values directly. The foreground task test reads state that outlives a test, so it depends on
 * what ran earlier in the process.
 */
#include "app/ForegroundTask.h"
#include "app/PostStartup.h"
#include "app/ui/StartupGate.h"
#include "core/Clock.h"
#include "core/LinkService.h"
#include "core/Log.h"
#include "core/SharedPreferencesProvider.h"
#include "core/StateError.h"
#include "core/Timers.h"
#include "core/ui/AppTheme.h"
#include "settings/SettingsStore.h"
#include "support/FakeTimerScheduler.h"
#include "support/LogCapture.h"
#include "teleprompter/chrome/ui/PrompterChromeTheme.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Stands in for the platform's link source. Only the launch link is scripted here; later links and
// stream errors are pushed through the inherited receiveLink and reportError.
class FakeLinkSource : public DeepLinkSource
{
public:
    std::optional<QUrl> link;
    // Takes precedence over link: when set, initialLink throws even if a link is present.
    bool fail = false;
    std::optional<QUrl> initialLink() override
    {
        if (fail)
            throw StateError(QStringLiteral("no launch link"));
        return link;
    }
};

} // namespace

TEST(LinkServiceTest, LogsLinksWithoutTheirSecrets)
{
    ProgressLineCapture capture;
    FakeLinkSource source;
    source.link = QUrl(QStringLiteral("io.supabase.oratelle://login-callback?code=SECRET#access_token=TOKEN"));
    LinkService service(&source);
    initLinkService(service);
    // The exact list below has one set of start lines, so a second initialisation must neither log
    // nor read the launch link again.
    initLinkService(service); // listening already: nothing more
    // User info and query must go while host and path stay, so this is logged as login-callback/x.
    source.receiveLink(QUrl(QStringLiteral("io.supabase.oratelle://user:pw@login-callback/x?refresh_token=R")));
    source.reportError(QStringLiteral("broken pipe"));
    // The inner parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    EXPECT_EQ(
        capture.lines,
        (QStringList{QStringLiteral("🔗 [LinkService] Initializing..."),
                     QStringLiteral("🔗 [LinkService] Initial link received: io.supabase.oratelle://login-callback"),
                     QStringLiteral("🔗 [LinkService] Initialized and listening."),
                     QStringLiteral("🔗 [LinkService] New link received: io.supabase.oratelle://login-callback/x"),
                     QStringLiteral("🔗 [LinkService] Stream error: broken pipe")}));
    for (const QString &line : capture.lines)
        EXPECT_FALSE(line.contains(QStringLiteral("SECRET")) || line.contains(QStringLiteral("TOKEN")) ||
                     line.contains(QStringLiteral("pw")) || line.contains(QStringLiteral("refresh_token")));

    FakeLinkSource failing;
    failing.fail = true;
    LinkService other(&failing);
    // The capture is shared with the first service, so it is emptied to make index 1 below count
    // from this service's own first line.
    capture.lines.clear();
    initLinkService(other);
    EXPECT_EQ(capture.lines.value(1), QStringLiteral("🔗 [LinkService] Failed to get initial link: no launch link"));
    EXPECT_EQ(capture.lines.size(), 3);
}

TEST(LinkServiceTest, LaunchLinkComesFromTheCommandLine)
{
    // The second argument contains "://" but is a path, so looking for that text alone would pick
    // the wrong one.
    EXPECT_EQ(linkFromArguments({QStringLiteral("--flag"), QStringLiteral("/tmp/a://b"),
                                 QStringLiteral("io.supabase.oratelle://login-callback?code=1")}),
              QUrl(QStringLiteral("io.supabase.oratelle://login-callback?code=1")));
    EXPECT_EQ(linkFromArguments({QStringLiteral("https://example.com"), QStringLiteral("file:///tmp/x")}),
              std::nullopt);
}

// Consent has to hold at both moments. In the second case opting back in during the wait does not
// revive analytics, and in the third opting out during it still stops them. A failed run never
// sets them up.
TEST(PostStartupTest, AnalyticsOnlyWithoutOptOutBeforeAndAfterTheWait)
{
    struct Case {
        bool runFails;
        bool optOutAtStart;
        bool optOutWithinWait;
        bool expectSetup;
    } cases[] = {{false, false, false, true},
                 {false, true, false, false},
                 {false, false, true, false},
                 {true, false, false, false}};
    for (const auto &c : cases) {
        QTemporaryDir dir;
        auto store = std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("p.json")));
        ProviderContainer container({sharedPreferencesProvider.overrideWithValue(store)});
        // Writes the settings straight into the store, so the change made during the wait is seen
        // only if the preferences are read again.
        const auto storeOptOut = [&](bool optOut) {
            AppSettings settings = defaultAppSettings();
            settings.analyticsOptOut = optOut;
            store->setString(appSettingsKey, settingsToJsonText(settings));
        };
        storeOptOut(c.optOutAtStart);
        FakeTimerScheduler timers;
        QStringList calls;
        PostStartupAnalytics analytics{[&] {
                                           calls << "setup";
                                           return true;
                                       },
                                       [&] { calls << "firstOpen"; }, [&] { calls << "auth"; }};
        StartupRun run;
        runPostStartup(&run, container, timers, analytics);
        // A null exception pointer means that the run succeeded.
        run.finish(c.runFails ? std::make_exception_ptr(StateError(QStringLiteral("x"))) : nullptr);
        storeOptOut(c.optOutWithinWait);
        // The wait is 2000 ms: nothing may be called at 1999, and the next millisecond brings all
        // the calls, in order.
        timers.advanceMs(1999);
        EXPECT_TRUE(calls.isEmpty());
        timers.advanceMs(1);
        EXPECT_EQ(calls, c.expectSetup ? (QStringList{"setup", "firstOpen", "auth"}) : QStringList())
            << c.runFails << c.optOutAtStart << c.optOutWithinWait;
        // Lets events still queued run while this case's container, timers and call list exist.
        QCoreApplication::processEvents();
    }
}

TEST(PrompterChromeThemeTest, LerpInterpolatesFieldsAndColourLists)
{
    const PrompterChromeTheme a;
    PrompterChromeTheme b;
    b.headerHeight = 100;
    b.activeColor = QColor(0, 0, 0, 255);
    b.headerGradient = {QColor(255, 255, 255, 30)};
    const PrompterChromeTheme mid = a.lerp(&b, 0.5);
    // Halfway between the default 64 and 100: (64 + 100) / 2 = 82. controlSize, equal in both
    // themes, stays 48.
    EXPECT_EQ(mid.headerHeight, 82);
    EXPECT_EQ(mid.controlSize, 48);
    EXPECT_EQ(mid.activeColor, QColor(128, 41, 41, 255));
    // The result takes the longer list's length: two default colours against one in b.
    ASSERT_EQ(mid.headerGradient.size(), 2);
    // The shorter list repeats its last colour.
    EXPECT_EQ(mid.headerGradient[1], QColor(128, 128, 128, 105));
    // Without a target theme the result is the theme itself, whatever the fraction.
    EXPECT_EQ(a.lerp(nullptr, 0.7), a);
    EXPECT_EQ(a.mutedForegroundColor.alpha(), 179);
    EXPECT_EQ(a.bottomFadeGradient.last().alpha(), 0);
}

TEST(AppThemeTest, ThemesCarryTheirColoursAndTheSameChrome)
{
    const AppTheme light = buildLightTheme();
    const AppTheme dark = buildDarkTheme();
    EXPECT_EQ(light.palette.color(QPalette::WindowText), QColor(0x11, 0x18, 0x27));
    EXPECT_EQ(dark.palette.color(QPalette::WindowText), QColor(0xE5, 0xE7, 0xEB));
    EXPECT_EQ(light.palette.color(QPalette::Base), QColor(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(dark.palette.color(QPalette::Base), QColor(0x11, 0x18, 0x27));
    EXPECT_EQ(light.palette.color(QPalette::Highlight), appThemeSeedColor);
    // An explicit mode wins over the second argument, which is set to the opposite here; an
    // unrecognised mode falls back to it.
    EXPECT_TRUE(useDarkTheme(QStringLiteral("dark"), false));
    EXPECT_FALSE(useDarkTheme(QStringLiteral("light"), true));
    EXPECT_TRUE(useDarkTheme(QStringLiteral("unknown"), true));
}

TEST(ForegroundTaskTest, EntryInstallsAHandlerThatDoesNothing)
{
    // Holds only while nothing earlier in this process has called the start callback.
    EXPECT_EQ(installedForegroundTaskHandler(), nullptr);
    foregroundTaskStartCallback();
    ASSERT_NE(installedForegroundTaskHandler(), nullptr);
    installedForegroundTaskHandler()->onStart();
    installedForegroundTaskHandler()->onRepeatEvent();
    installedForegroundTaskHandler()->onDestroy();
}
