// Script loading, alignment sessions and the load failures.
#include "support/teleprompter/FollowTestSupport.h"

#include "core/AppLocalizations.h"
#include "language/ChineseLanguagePack.h"
#include "support/alignment/CompileThreadHold.h"
#include "support/language/GatedCompilePack.h"
#include "teleprompter/follow/ScriptLoadErrors.h"

#include <QScopeGuard>

using namespace followtest;

namespace {

// Follows the epoch through a session: the reset returns 1, the first load raises it to 2 and the
// reload to 3. The script revision starts with the first load and goes from 1 to 2. Replies are
// checked against these numbers, so each actor needs an epoch of its own.
TEST(ScriptLoadTest, ALoadInstallsAStartedActorAndTheInitialFocus)
{
    FollowHarness h({.realWorkers = true});
    auto controller = h.controller();
    EXPECT_EQ(h.read(visualFocusProvider), VisualFocusState{});
    EXPECT_FALSE(h.read(preparedScriptProvider).has_value());
    EXPECT_EQ(controller->resetAlignmentSession(), 1);
    EXPECT_EQ(h.read(alignmentActorHealthProvider), AlignmentActorHealth::idle);

    const QString text = englishScript(500);
    ASSERT_EQ(h.load(text), QString());
    ASSERT_TRUE(h.read(preparedScriptProvider).has_value());
    ASSERT_EQ(h.read(preparedScriptProvider)->rawText, text);
    EXPECT_EQ(h.read(alignmentActorHealthProvider), AlignmentActorHealth::ready);
    EXPECT_EQ(controller->sessionId(), QStringLiteral("teleprompter-session-1"));
    EXPECT_EQ(controller->scriptRevision(), 1);
    EXPECT_EQ(controller->alignmentEpoch(), 2);
    // The fresh focus locks nothing and predicts 48 characters ahead. The visual, committed and
    // rendered focus all have to start from the same value.
    EXPECT_EQ(h.read(visualFocusProvider), (VisualFocusState{0, 0, 48, 500}));
    EXPECT_EQ(h.read(alignmentFocusProvider), (VisualFocusState{0, 0, 48, 500}));
    EXPECT_EQ(h.read(renderedFocusNotifier)->value(), (VisualFocusState{0, 0, 48, 500}));
    EXPECT_EQ(h.read(visualFocusSourceProvider), VisualFocusUpdateSource::resetOrScriptChange);
    EXPECT_EQ(h.read(visualFocusRevisionProvider), 1);
    EXPECT_TRUE(h.read(preparedAlignmentScriptProvider).has_value());
    EXPECT_FALSE(h.read(highlightsActivatedProvider));
    EXPECT_FALSE(h.read(prompterBusyFlagProvider));
    ASSERT_TRUE(controller->actorClient());
    ASSERT_TRUE(controller->shadowLedger());
    // The shadow ledger has to carry the controller's epoch and revision.
    EXPECT_EQ(controller->shadowLedger()->alignmentEpoch(), 2);
    EXPECT_EQ(controller->shadowLedger()->scriptRevision(), 1);

    // A reload of the edited text (no reset) replaces the actor and raises revision and epoch.
    const auto first = controller->actorClient();
    ASSERT_EQ(h.load(englishScript(120)), QString());
    EXPECT_NE(controller->actorClient(), first);
    EXPECT_TRUE(first->isClosed());
    EXPECT_EQ(controller->scriptRevision(), 2);
    EXPECT_EQ(controller->alignmentEpoch(), 3);
    EXPECT_EQ(h.read(visualFocusProvider), (VisualFocusState{0, 0, 48, 120}));
}

// The script is English in every row, so the lead follows the speech language setting and not the
// text. Only the full tag en-US gets 48 here; a bare "en" gets 20, as zh-CN does. A script of 10
// characters cuts the lead to 10, which keeps the prediction inside the text.
TEST(ScriptLoadTest, TheInitialLeadDependsOnTheSpeechLanguageAndTheLength)
{
    struct Case {
        const char *language;
        int length;
        qint64 lead;
    } cases[] = {{"en-US", 500, 48}, {"zh-CN", 500, 20}, {"en", 500, 20}, {"en-US", 10, 10}};
    for (const Case &c : cases) {
        FollowHarness h({.speechLanguage = QString::fromLatin1(c.language)});
        h.start(englishScript(c.length));
        EXPECT_EQ(h.read(visualFocusProvider), (VisualFocusState{0, 0, c.lead, c.length})) << c.language;
    }
}

// Both loads begin in the same session and each starts its own worker. The first install changes
// the state that the second one checks before installing, so the second fails with the session
// error and must not raise the revision or replace the text.
TEST(ScriptLoadTest, OfTwoOverlappingLoadsTheFirstToInstallWins)
{
    FollowHarness h;
    auto controller = h.controller();
    controller->resetAlignmentSession();
    const QFuture<void> first = controller->loadScriptForAlignment(englishScript(200));
    const QFuture<void> second = controller->loadScriptForAlignment(englishScript(300));
    // Both futures have to finish before anything is checked, because the loser closes its client
    // as part of failing.
    ASSERT_TRUE(waitUntil([&] { return first.isFinished() && second.isFinished(); }));
    EXPECT_EQ(futureError(first), QString());
    EXPECT_EQ(futureError(second), QStringLiteral("Teleprompter session changed during script load."));
    EXPECT_EQ(h.read(preparedScriptProvider)->rawText.size(), 200);
    EXPECT_EQ(controller->scriptRevision(), 1);
    ASSERT_EQ(h.workers.workers.size(), 2);
    EXPECT_TRUE(h.workers.workers[1].terminated); // the loser closed its own client
}

// The reset lands after the worker exists but before the client is installed. At that point the
// load alone holds the client, so it must close it itself; the controller never had it and cannot
// do so.
TEST(ScriptLoadTest, AResetDuringTheActorStartFailsTheLoadAndClosesItsClient)
{
    FollowHarness h;
    auto controller = h.controller();
    controller->resetAlignmentSession();
    const QFuture<void> loading = controller->loadScriptForAlignment(englishScript(200));
    // A worker in the list shows that the compile is over and the actor start has begun.
    ASSERT_TRUE(waitUntil([&] { return !h.workers.workers.isEmpty(); }));
    controller->resetAlignmentSession();
    ASSERT_TRUE(waitUntil([&] { return loading.isFinished(); }));
    const QString error = futureError(loading);
    EXPECT_EQ(error, QStringLiteral("Teleprompter session changed during script load."));
    EXPECT_TRUE(h.workers.workers[0].terminated);
    EXPECT_FALSE(controller->actorClient());
    EXPECT_EQ(h.read(alignmentActorHealthProvider), AlignmentActorHealth::idle);
    // A session change gets the general failure text, since there is nothing in the script for the
    // user to correct.
    EXPECT_EQ(scriptLoadFailureText(futureException(loading)),
              QStringLiteral("Could not prepare this script. Please try again."));
}

TEST(ScriptLoadTest, ANewSessionDuringTheCompileDropsTheLoadBeforeItsActorStarts)
{
    const auto gate = std::make_shared<CompileGate>();
    // A failed ASSERT returns early from the test; without this guard the compile would stay
    // blocked on the gate.
    const auto opener = qScopeGuard([gate] { gate->open(); });
    FollowHarness h({.chooser = ScriptLanguagePackChooser(
                         [gate](ProviderContainer &, const QString &) -> std::shared_ptr<const AlignmentLanguagePack> {
                             return std::make_shared<GatedCompilePack>(gate);
                         })});
    auto controller = h.controller();
    controller->resetAlignmentSession();
    const QFuture<void> loading = controller->loadScriptForAlignment(QStringLiteral("新的会话丢弃这次编译。"));
    // The reset has to fall inside the compile, so the test waits until the pack has entered the
    // gate. A reset before that would not test the check that follows the compile.
    ASSERT_TRUE(waitUntil([&] { return gate->entered() == 1; }));
    controller->resetAlignmentSession();
    gate->open();
    ASSERT_TRUE(waitUntil([&] { return loading.isFinished(); }));
    EXPECT_EQ(futureError(loading), QStringLiteral("Teleprompter session changed during script load."));
    // Here the session is checked before a worker is created, so there is nothing to terminate,
    // unlike a reset during the actor start.
    EXPECT_TRUE(h.workers.workers.isEmpty());
    EXPECT_FALSE(controller->actorClient());
    EXPECT_EQ(h.read(alignmentActorHealthProvider), AlignmentActorHealth::idle);
}

// The hold keeps the compile from running, which opens the gap between showing the text and
// installing its actor. In that gap the text is readable, but position changes are ignored. A sync
// normally raises the epoch by one, and doing so here would leave the load with an actor of an
// outdated epoch.
TEST(ScriptLoadTest, TheFirstScriptOfASessionShowsBeforeItsCompileAndNothingMovesItUntilItIsInstalled)
{
    CompileThreadHold hold;
    // The hold must be in place before the load begins, or the compile could finish before the gap
    // is looked at.
    ASSERT_TRUE(waitUntil([&] { return hold.isHeld(); }));
    FollowHarness h;
    auto controller = h.controller();
    controller->resetAlignmentSession();
    int shown = 0;
    const QString text = QStringLiteral("第一段文字先显示。第二段随后跟上。");
    const QFuture<void> loading = controller->loadScriptForAlignment(text, {.onScriptShown = [&shown] { ++shown; }});
    ASSERT_TRUE(waitUntil([&] { return shown == 1; }));
    ASSERT_TRUE(h.read(preparedScriptProvider).has_value());
    EXPECT_EQ(h.read(preparedScriptProvider)->rawText, text);
    EXPECT_TRUE(h.read(preparedAlignmentScriptProvider).has_value());
    EXPECT_FALSE(controller->actorClient());
    EXPECT_EQ(h.read(alignmentActorHealthProvider), AlignmentActorHealth::idle);
    // A click on the text or a Stop while it compiles keeps the epoch the load starts its actor in.
    const qint64 epoch = controller->alignmentEpoch();
    controller->syncToCharIndex(5);
    controller->resetFollowPosition();
    EXPECT_EQ(controller->alignmentEpoch(), epoch);
    EXPECT_EQ(h.read(visualFocusProvider), VisualFocusState{});

    hold.release();
    ASSERT_TRUE(waitUntil([&] { return loading.isFinished(); }));
    EXPECT_EQ(futureError(loading), QString());
    EXPECT_EQ(h.read(alignmentActorHealthProvider), AlignmentActorHealth::ready);
    // The install raises the epoch by exactly one, so the ignored click and stop left nothing
    // behind. The next sync adds one more, which shows that position changes work again.
    EXPECT_EQ(controller->alignmentEpoch(), epoch + 1);
    controller->syncToCharIndex(5);
    EXPECT_EQ(controller->alignmentEpoch(), epoch + 2);

    // An edited text of the same session shows once it is installed, as before.
    const QFuture<void> edited =
        controller->loadScriptForAlignment(QStringLiteral("改过的文字。"), {.onScriptShown = [&shown] { ++shown; }});
    ASSERT_TRUE(waitUntil([&] { return edited.isFinished(); }));
    EXPECT_EQ(futureError(edited), QString());
    // The second load was given a callback on the same counter, and the count stays at 1: an
    // edited text does not use the early showing, so its callback is not called.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(h.read(preparedScriptProvider)->rawText, QStringLiteral("改过的文字。"));
}

// The session is never reset here; the load is given up only because stillWanted answers false
// once the compile is over. It fails with the same error as a session change, and it must also
// take back the mark that a shown script is loading.
TEST(ScriptLoadTest, ALoadNobodyWantsAnyMoreWhenItsCompileEndsStartsNoActor)
{
    CompileThreadHold hold;
    ASSERT_TRUE(waitUntil([&] { return hold.isHeld(); }));
    FollowHarness h;
    auto controller = h.controller();
    controller->resetAlignmentSession();
    bool shown = false;
    bool wanted = true;
    const QFuture<void> loading = controller->loadScriptForAlignment(
        QStringLiteral("关闭的提词器不再需要这次加载。"),
        {.onScriptShown = [&shown] { shown = true; }, .stillWanted = [&wanted] { return wanted; }});
    ASSERT_TRUE(waitUntil([&] { return shown; }));
    // The answer changes while the compile is still held, so the load cannot have asked for the
    // last time before it turns false.
    wanted = false; // the prompter closed
    hold.release();
    ASSERT_TRUE(waitUntil([&] { return loading.isFinished(); }));
    EXPECT_EQ(futureError(loading), QStringLiteral("Teleprompter session changed during script load."));
    EXPECT_TRUE(h.workers.workers.isEmpty());
    EXPECT_FALSE(controller->actorClient());
    EXPECT_EQ(h.read(alignmentActorHealthProvider), AlignmentActorHealth::idle);
    EXPECT_FALSE(controller->session().isShownScriptLoading());
}

// Behaves as the Chinese pack except that it claims no units are supported, which forces the
// missing readings path whatever the text is. It overrides nothing else, so the error message
// still carries the name of its base class.
class RefusingPack : public ChineseLanguagePack
{
public:
    bool supportsUnits(const QList<ScriptUnit> &) const override { return false; }
};

TEST(ScriptLoadTest, MissingReadingsInstallNothingAndKeepThePreviousActor)
{
    // The chooser reads this flag by reference when it is called, so the same harness can load one
    // script normally and have the next one refused.
    bool refuse = false;
    FollowHarness h(
        {.chooser = ScriptLanguagePackChooser(
             [&refuse](ProviderContainer &, const QString &) -> std::shared_ptr<const AlignmentLanguagePack> {
                 if (refuse)
                     return std::make_shared<RefusingPack>();
                 return std::make_shared<ChineseLanguagePack>();
             })});
    h.start(QStringLiteral("今天我们讨论人工智能的发展。"));
    auto controller = h.controller();
    const auto installed = controller->actorClient();
    refuse = true;
    const QFuture<void> loading = controller->loadScriptForAlignment(QStringLiteral("明天继续。"));
    ASSERT_TRUE(waitUntil([&] { return loading.isFinished(); }));
    EXPECT_EQ(futureError(loading), QStringLiteral("Alignment V2 lacks complete readings for ChineseLanguagePack"));
    // The readings are checked before anything is replaced: the old client, text and revision 1
    // all stay, and the earlier script can still be followed.
    EXPECT_EQ(controller->actorClient(), installed);
    EXPECT_EQ(h.read(preparedScriptProvider)->rawText, QStringLiteral("今天我们讨论人工智能的发展。"));
    EXPECT_EQ(controller->scriptRevision(), 1);
    EXPECT_EQ(scriptLoadFailureText(futureException(loading)),
              QStringLiteral("Some text could not be prepared for voice following. Check the script and speech "
                             "language."));
}

// The text is chosen by the type of the exception, not by its message, so the "X" given to the
// readings error appears in none of the expected strings.
TEST(ScriptLoadTest, TheLoadFailureTextsTellTheTwoKindsApartInEachLanguage)
{
    const std::exception_ptr readings = std::make_exception_ptr(UnsupportedReadingsError(QStringLiteral("X")));
    const std::exception_ptr other = std::make_exception_ptr(SessionChangedError());
    struct Case {
        const AppLocalizations &l10n;
        const char *readings;
        const char *other;
    } cases[] = {
        {EnglishLocalizations::instance(),
         "Some text could not be prepared for voice following. Check the script and speech language.",
         "Could not prepare this script. Please try again."},
        {SimplifiedChineseLocalizations::instance(), "部分文字无法准备语音跟随，请检查文稿和识别语言。",
         "文稿准备失败，请重试。"},
        {TraditionalChineseLocalizations::instance(), "部分文字無法準備語音跟隨，請檢查文稿和辨識語言。",
         "文稿準備失敗，請重試。"},
        {JapaneseLocalizations::instance(),
         "一部の文字を音声追従用に準備できませんでした。原稿と認識言語を確認してください。",
         "原稿を準備できませんでした。もう一度お試しください。"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(installAppTranslator(c.l10n));
        EXPECT_EQ(scriptLoadFailureText(readings), QString::fromUtf8(c.readings));
        EXPECT_EQ(scriptLoadFailureText(other), QString::fromUtf8(c.other));
    }
    // The translator is installed for the whole application, so English is put back for the tests
    // that run after this one.
    installAppTranslator(EnglishLocalizations::instance());
}

TEST(ScriptLoadTest, AStartThatNeverReportsItsPortTimesOutWithoutWaiting)
{
    FollowHarness h;
    // The worker starts but never reports its port, so the load can end only through the startup
    // timeout.
    h.workers.reportPort = false;
    auto controller = h.controller();
    controller->resetAlignmentSession();
    const QFuture<void> loading = controller->loadScriptForAlignment(englishScript(100));
    // Time is moved only once the worker exists; a timeout that began after the jump would not be
    // reached by it.
    ASSERT_TRUE(waitUntil([&] { return !h.workers.workers.isEmpty(); }));
    // These are the harness's own timers, so ten seconds pass at once.
    h.timers->advanceMs(10000);
    ASSERT_TRUE(waitUntil([&] { return loading.isFinished(); }));
    EXPECT_EQ(futureError(loading), QStringLiteral("Alignment actor unavailable: startupTimeout"));
    EXPECT_FALSE(controller->actorClient());
    EXPECT_EQ(h.read(alignmentActorHealthProvider), AlignmentActorHealth::idle);
}

} // namespace
