// The session's reactions to settings and lifecycle: which settings reach the follow controller
// and the output, resume and inactive.
#include "support/teleprompter/PromptingSessionTestSupport.h"

#include "teleprompter/session/AppLifecycleMapping.h"

using namespace sessiontest;

namespace {

// Stands in for the output and counts what the session sends it. The languages are kept as a list,
// so a repeated send of the same language would still be noticed.
struct RecordingOutput : PrompterOutputCoordinator {
    int pushes = 0;
    QStringList locales;
    int closes = 0;
    int disposals = 0;
    void pushPrompterStateToOutput(const PrompterDisplayState &) override { ++pushes; }
    void sendPrompterOutputLocale(const QString &language) override { locales << language; }
    // Finishes at once, so the session's exit is never held up by the output in this test.
    QFuture<void> closePrompterOutput() override
    {
        ++closes;
        return readyFuture();
    }
    void dispose() override { ++disposals; }
};

// Changes one setting at a time on a single session and checks who hears of it: the language
// reaches the output, font size and reading band raise the style counter, and each change pushes a
// display state.
TEST(PromptingSessionReactions, SettingsReachTheFollowAndTheOutputOnlyWhenTheyMatter)
{
    // Shared with the factory's lambda, so the test reads the counts of the very object the
    // session uses.
    auto output = std::make_shared<RecordingOutput>();
    SessionHarness h(scriptNamed(QStringLiteral("Talk"), QStringLiteral("hello world")),
                     {prompterOutputCoordinatorFactoryProvider.overrideWithValue(
                         [output](ProviderContainer &, std::weak_ptr<TeleprompterSession>, TeleprompterSessionHost &) {
                             return output;
                         })});
    FakeHost host;
    auto session = h.open(host);
    ASSERT_TRUE(h.settleUntil([&] { return session->isPrepared(); }));
    h.settle();
    auto settings = h.container->notifier(settingsProvider);
    // Taken after set-up has settled, because set-up may raise the counter itself; only the growth
    // from here on matters.
    const int stylesAfterSetUp = h.container->read(styleChangeCounterProvider);
    EXPECT_EQ(output->locales.size(), 1); // the app language at set-up

    struct Case {
        const char *name;
        std::function<void(AppSettings &)> change;
        int locales, styles, pushes; // what each change adds
    };
    const std::vector<Case> cases = {
        {"theme",
         [](AppSettings &s) {
             // Flips the theme whichever way it stands, so the setting really changes whatever the
             // default is.
             s.themeMode = s.themeMode == QStringLiteral("dark") ? QStringLiteral("light") : QStringLiteral("dark");
         },
         0, 0, 1},
        {"language", [](AppSettings &s) { s.language = QStringLiteral("ja"); }, 1, 0, 1},
        {"font size", [](AppSettings &s) { s.fontSize += 2; }, 0, 1, 1},
        {"reading band", [](AppSettings &s) { s.prompterReadingBand = QStringLiteral("upper"); }, 0, 1, 1},
        {"always show chrome", [](AppSettings &s) { s.alwaysShowChrome = !s.alwaysShowChrome; }, 0, 0, 2},
    };
    // Running totals, as the cases share one session. Locales go from 1 to 2 at the language case
    // and stay there; styles end two above the starting value, one for the font size and one for
    // the reading band.
    int locales = 1, styles = stylesAfterSetUp;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int pushesBefore = output->pushes;
        // Starts from the current settings, so the changes of earlier cases are kept and only one
        // field differs.
        AppSettings next = h.container->read(settingsProvider);
        c.change(next);
        settings->updateSettings(next);
        h.settle();
        locales += c.locales;
        styles += c.styles;
        EXPECT_EQ(output->locales.size(), locales);
        EXPECT_EQ(h.container->read(styleChangeCounterProvider), styles);
        // Every settings change is a new display state; three settings push once more.
        EXPECT_GE(output->pushes - pushesBefore, c.pushes);
    }
    session->exitPrompterSession();
    h.settle();
    EXPECT_EQ(output->closes, 1);
    EXPECT_EQ(output->disposals, 1);
}

// Hides the chrome first, so there is something for the resume to bring back. Going inactive has
// to leave it hidden; only the resume shows it, and with no listening under way the screen is not
// held awake.
TEST(PromptingSessionReactions, ResumeShowsTheChromeAndReleasesWhileNotListening)
{
    SessionHarness h;
    FakeHost host;
    auto session = h.open(host);
    h.settle();
    h.container->read(prompterChromeControllerProvider)->hideChromeForListening();
    session->onAppLifecycleChanged(AppLifecycleState::inactive);
    h.settle();
    EXPECT_FALSE(h.container->read(prompterControlsVisibleProvider));
    session->onAppLifecycleChanged(AppLifecycleState::resumed);
    h.settle();
    EXPECT_TRUE(h.container->read(prompterControlsVisibleProvider));
    EXPECT_FALSE(h.keepAwake.holding);
}

// The flags outrank the application state: quitting gives detached even while the application is
// active, and a hidden window gives hidden where inactive alone would give inactive.
TEST(PromptingSessionReactions, LifecycleFromTheApplicationAndTheMainWindow)
{
    const struct {
        Qt::ApplicationState state;
        bool hidden;
        bool quitting;
        AppLifecycleState expected;
    } cases[] = {
        {Qt::ApplicationActive, false, false, AppLifecycleState::resumed},
        {Qt::ApplicationInactive, false, false, AppLifecycleState::inactive},
        {Qt::ApplicationInactive, true, false, AppLifecycleState::hidden}, // minimised
        {Qt::ApplicationActive, false, true, AppLifecycleState::detached},
    };
    for (const auto &c : cases)
        EXPECT_EQ(appLifecycleStateFor(c.state, c.hidden, c.quitting), c.expected);
}

} // namespace
