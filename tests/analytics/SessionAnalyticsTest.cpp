// Session analytics: one start and one end per prompting session, background intervals, the
// 30-minute background limit that ends a session and starts the next, and the exit's own end.
#include "app/PromptingSessionAnalytics.h"
#include "core/SharedPreferencesProvider.h"
#include "core/analytics/AnalyticsService.h"
#include "library/ScriptProviders.h"
#include "speech/session/RecognizerProviders.h"
#include "speech/session/SpeechProvider.h"
#include "support/FakeClock.h"
#include "support/analytics/AnalyticsTestSupport.h"
#include "teleprompter/follow/FollowProviders.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
struct Event {
    QString name;
    QVariantMap properties;
};

// Owns the session and the counters, which PromptingSessionAnalytics changes through the returned
// references. Tests read and set the same fields directly to prepare a state or check the result.
class FakeScreen final : public PrompterSessionAnalyticsScreen
{
public:
    std::optional<PrompterSessionAnalytics> &sessionAnalytics() override { return analytics; }
    PromptingSessionCounters &sessionCounters() override { return counters; }
    AppLifecycleState appLifecycleState() const override { return lifecycle; }
    bool isScreenMounted() const override { return mounted; }
    bool isScreenExiting() const override { return exiting; }
    bool isScreenDisposed() const override { return false; }

    std::optional<PrompterSessionAnalytics> analytics;
    PromptingSessionCounters counters;
    AppLifecycleState lifecycle = AppLifecycleState::resumed;
    bool mounted = true;
    bool exiting = false;
};

// Connects the analytics to plain lists for events and reviews, to the fake clock and to numbered
// session ids, so times and ids can be compared exactly.
class SessionAnalyticsTest : public ::testing::Test
{
protected:
    SessionAnalyticsTest()
        : container({effectiveSpeechLanguageProvider.overrideWithValue(QStringLiteral("ja-JP"))}),
          analytics(container, {[this](const QString &name, const QVariantMap &p) {
                                    events.append({name, p});
                                },
                                [this](const QString &reason, qint64 active, bool voice) {
                                    if (failReview)
                                        throw std::runtime_error("disk full");
                                    // The bool prints as 1 or 0: "exit 15 0" is an exit after 15
                                    // active seconds without voice follow.
                                    reviews << QStringLiteral("%1 %2 %3").arg(reason).arg(active).arg(voice);
                                },
                                &clock, [this] { return QStringLiteral("session-%1").arg(++ids); }})
    {
        script.title = QStringLiteral("Keynote");
        // 450 words fall into the medium bucket, 300 to 1199, which the tests below expect.
        script.wordCount = 450;
        // Calls such as lifecycle() pass no script, so the selected one is set here for them to
        // find.
        container.notifier(selectedScriptProvider)->setState(script);
    }

    // Changes the screen's own state before it reports the new one, so the two agree during the
    // call.
    void lifecycle(AppLifecycleState state)
    {
        screen.lifecycle = state;
        analytics.updateSessionForegroundState(screen, state);
    }
    void advanceSeconds(qint64 seconds) { clock.advanceMs(seconds * 1000); }
    QStringList names() const
    {
        QStringList all;
        for (const Event &e : events)
            all << e.name;
        return all;
    }

    // clock, container, events, reviews, failReview and ids stand before analytics, whose
    // callbacks and clock pointer use them. They are built before it and destroyed after it.
    FakeClock clock;
    ProviderContainer container;
    QList<Event> events;
    QStringList reviews;
    bool failReview = false;
    int ids = 0;
    PromptingSessionAnalytics analytics;
    FakeScreen screen;
    OraScript script;
};
} // namespace

TEST_F(SessionAnalyticsTest, bucketsByWordCount)
{
    // The pairs sit on both sides of each limit: 0 and 1, 299 and 300, 1199 and 1200, 2999 and
    // 3000. A negative count is treated as empty.
    const QList<std::pair<qint64, QString>> cases{{-4, "empty"},  {0, "empty"},    {1, "short"},
                                                  {299, "short"}, {300, "medium"}, {1199, "medium"},
                                                  {1200, "long"}, {2999, "long"},  {3000, "very_long"}};
    for (const auto &[words, bucket] : cases)
        EXPECT_EQ(scriptLengthBucket(words), bucket) << words;
}

TEST_F(SessionAnalyticsTest, startSendsOneStartWhileASessionRuns)
{
    // Recognition that is already listening makes the session start with voice follow, in the
    // event and in the counter alike.
    container.notifier(speechRecognitionStateProvider)->setState(SpeechRecognitionState::listening);
    screen.counters.rewindCount = 5; // left over from before: a new session counts afresh
    analytics.startSessionAnalytics(screen, script);
    // Does nothing, because the screen already holds a session.
    analytics.startSessionAnalytics(screen, script);

    ASSERT_EQ(names(), QStringList{"tp_session_start"});
    const QVariantMap expected{{"session_id", "session-1"},
                               {"script_length_bucket", "medium"},
                               {"speech_language", "ja-JP"},
                               {"started_with_voice_follow", true},
                               {"started_with_recording", false}};
    // Compares the whole map, so a property too many fails as well as one missing.
    EXPECT_EQ(events[0].properties, expected);
    ASSERT_TRUE(screen.analytics);
    EXPECT_EQ(screen.analytics->startedAt, clock.now());
    EXPECT_TRUE(screen.counters.usedVoiceFollow);
    EXPECT_EQ(screen.counters.rewindCount, 0);
}

TEST_F(SessionAnalyticsTest, backgroundUpToTheLimitContinuesTheSession)
{
    analytics.startSessionAnalytics(screen, script);
    advanceSeconds(10);
    lifecycle(AppLifecycleState::hidden);
    // Exactly the limit of 30 minutes, which still continues the session. One second more, as in
    // the next test, ends it.
    advanceSeconds(1800);
    lifecycle(AppLifecycleState::resumed);
    advanceSeconds(5);
    lifecycle(AppLifecycleState::paused);
    advanceSeconds(3);
    lifecycle(AppLifecycleState::detached); // already in the background: changes nothing
    advanceSeconds(4);
    lifecycle(AppLifecycleState::inactive);
    EXPECT_EQ(names(), QStringList{"tp_session_start"});
    ASSERT_TRUE(screen.analytics);
    // The 3 s paused and 4 s detached form one interval, closed by inactive, which counts as
    // foreground. With the 1800 s before, that makes two intervals and 1807 s.
    EXPECT_EQ(screen.analytics->backgroundCount, 2);
    EXPECT_EQ(screen.analytics->backgroundTotalMs, 1807 * 1000);

    // A busy prompter (a recording running, say) keeps the app counted in the foreground.
    container.notifier(prompterBusyFlagProvider)->setState(true);
    lifecycle(AppLifecycleState::hidden);
    EXPECT_FALSE(screen.analytics->backgroundStartedAt);
    // With the flag down, reporting hidden again opens the interval that was held back while the
    // prompter was busy.
    container.notifier(prompterBusyFlagProvider)->setState(false);

    // The exit counts an interval still open, up to the exit.
    lifecycle(AppLifecycleState::hidden);
    advanceSeconds(20);
    // Taken out of the screen before the end is sent, so the disposal later finds no session and
    // cannot send a second end.
    const PrompterSessionAnalytics taken = *std::exchange(screen.analytics, std::nullopt);
    screen.counters.pauseCount = 2;
    analytics.trackSessionEndOnExit(taken, std::exchange(screen.counters, {}));
    ASSERT_EQ(names(), (QStringList{"tp_session_start", "tp_session_end"}));
    const QVariantMap &end = events[1].properties;
    EXPECT_EQ(end["end_reason"], "exit");
    // 10 + 1800 + 5 + 3 + 4 + 20 = 1842 s in all. The background has 1807 + 20 = 1827 s, which
    // leaves 15 s active.
    EXPECT_EQ(end["duration_seconds"], qlonglong(1842));
    EXPECT_EQ(end["background_seconds"], qlonglong(1827));
    EXPECT_EQ(end["active_duration_seconds"], qlonglong(15));
    EXPECT_EQ(end["background_count"], qlonglong(3));
    EXPECT_EQ(end["pause_count"], qlonglong(2));
    EXPECT_EQ(end["script_length_bucket"], "medium");
    EXPECT_EQ(reviews, QStringList{"exit 15 0"});

    // The disposal that follows the exit finds no session: one end in all.
    analytics.trackSessionEnd(screen, QStringLiteral("dispose"));
    EXPECT_EQ(events.size(), 2);
}

TEST_F(SessionAnalyticsTest, backgroundBeyondTheLimitEndsTheSessionAndStartsANewOne)
{
    analytics.startSessionAnalytics(screen, script);
    screen.counters.rewindCount = 3;
    advanceSeconds(100);
    lifecycle(AppLifecycleState::hidden);
    advanceSeconds(1801);
    // The decision falls on the return, not while the app is hidden. The old session is ended as
    // of the moment the app left, so the 1801 s count neither as duration nor as background, and
    // the new one starts now with fresh counters.
    lifecycle(AppLifecycleState::resumed);

    ASSERT_EQ(names(), (QStringList{"tp_session_start", "tp_session_end", "tp_session_start"}));
    const QVariantMap &end = events[1].properties;
    EXPECT_EQ(end["end_reason"], "background_timeout");
    EXPECT_EQ(end["session_id"], "session-1");
    EXPECT_EQ(end["duration_seconds"], qlonglong(100)); // ends when the app left
    EXPECT_EQ(end["background_seconds"], qlonglong(0));
    EXPECT_EQ(end["rewind_count"], qlonglong(3));
    EXPECT_EQ(events[2].properties["session_id"], "session-2");
    EXPECT_EQ(reviews, QStringList{"background_timeout 100 0"});
    ASSERT_TRUE(screen.analytics);
    EXPECT_EQ(screen.analytics->startedAt, clock.now());
    EXPECT_FALSE(screen.analytics->backgroundStartedAt);
    EXPECT_EQ(screen.counters.rewindCount, 0);

    // A screen on its way out ends the session and starts none.
    lifecycle(AppLifecycleState::hidden);
    advanceSeconds(1900);
    // Set while the app is still hidden, so the return finds a session past the limit on a screen
    // that is leaving: three events become four, not five.
    screen.exiting = true;
    lifecycle(AppLifecycleState::resumed);
    EXPECT_EQ(names().size(), 4);
    EXPECT_FALSE(screen.analytics);
}

TEST_F(SessionAnalyticsTest, aSessionStartedInTheBackgroundOpensItsIntervalAtOnce)
{
    // Set directly and not through lifecycle(), so starting the session has to look at the
    // screen's state by itself.
    screen.lifecycle = AppLifecycleState::hidden;
    analytics.startSessionAnalytics(screen, script);
    ASSERT_TRUE(screen.analytics);
    EXPECT_EQ(screen.analytics->backgroundStartedAt, clock.now());
    EXPECT_EQ(screen.analytics->backgroundCount, 1);

    // An unmounted screen is left as it is.
    screen.mounted = false;
    // On a mounted screen this return would close the interval; here it must stay open.
    lifecycle(AppLifecycleState::resumed);
    EXPECT_TRUE(screen.analytics->backgroundStartedAt);
}

TEST_F(SessionAnalyticsTest, endMetricsTruncateEachTimeAndNeverGoNegative)
{
    PrompterSessionAnalytics session;
    session.analyticsSessionId = QStringLiteral("s");
    session.startedAt = clock.now();
    session.backgroundTotalMs = 3500;
    session.backgroundCount = 1;
    // 10.9 s less 3.5 s in the background leaves 7.4 s active. Each value is cut to whole seconds
    // and not rounded: 10, 7 and 3.
    QVariantMap metrics = sessionEndMetrics(session, clock.now().addMSecs(10900));
    EXPECT_EQ(metrics["duration_seconds"], qlonglong(10));
    EXPECT_EQ(metrics["active_duration_seconds"], qlonglong(7));
    EXPECT_EQ(metrics["background_seconds"], qlonglong(3));

    // A clock that went backwards: the background is capped by a duration of 0.
    session.backgroundStartedAt = clock.now().addSecs(60);
    // The end lies 30 s before the start and 90 s before the open interval began, so both
    // differences are negative. The duration becomes 0, and that also caps the 3.5 s of background
    // stored earlier.
    metrics = sessionEndMetrics(session, clock.now().addSecs(-30));
    EXPECT_EQ(metrics["duration_seconds"], qlonglong(0));
    EXPECT_EQ(metrics["active_duration_seconds"], qlonglong(0));
    EXPECT_EQ(metrics["background_seconds"], qlonglong(0));
}

TEST_F(SessionAnalyticsTest, failuresAtTheEnd)
{
    analytics.startSessionAnalytics(screen, script);
    failReview = true;
    // The exit logs and goes on; the plain end passes the failure on, with the fields cleared.
    QFuture<void> exit = analytics.trackSessionEndOnExit(*screen.analytics, screen.counters);
    EXPECT_TRUE(exit.isFinished());
    EXPECT_NO_THROW(exit.waitForFinished());
    QFuture<void> ended = analytics.trackSessionEnd(screen, QStringLiteral("dispose"));
    // The failure is kept in the future and thrown again here, not by the call that produced it.
    EXPECT_THROW(ended.waitForFinished(), std::runtime_error);
    // Cleared in spite of the failure, and the end event went out as well, so a repeated disposal
    // would have no session to end twice.
    EXPECT_FALSE(screen.analytics);
    EXPECT_EQ(names(), (QStringList{"tp_session_start", "tp_session_end", "tp_session_end"}));
}

TEST(SessionAnalyticsExit, TheExitEndReachesAnalyticsAfterTheContainerIsGone)
{
    QTemporaryDir dir;
    auto client = std::make_shared<RecordingAnalyticsClient>();
    auto container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        sharedPreferencesProvider.overrideWithValue(PreferencesStore::open(dir.filePath(QStringLiteral("prefs.json")))),
        analyticsClientProvider.overrideWithValue(std::static_pointer_cast<AnalyticsClient>(client)),
        effectiveSpeechLanguageProvider.overrideWithValue(QStringLiteral("en-US"))});
    ASSERT_TRUE(container->read(analyticsServiceProvider)->setupAnalytics());
    FakeClock clock;
    // Without callbacks for events and reviews, the events take the way through the container's
    // own services and reach the recording client.
    PromptingSessionAnalytics analytics(*container, {{}, {}, &clock, {}});
    FakeScreen screen;
    OraScript script;
    script.wordCount = 10;
    analytics.startSessionAnalytics(screen, script);
    // The exit works with copies of the session and the counters, so it does not depend on the
    // screen's fields.
    const PrompterSessionAnalytics session = *screen.analytics;
    const PromptingSessionCounters counters = screen.counters;

    // From here on no provider can be read. The exit has to reach the service with what it already
    // holds, and the check below shows that the event still arrives.
    container.reset();
    analytics.trackSessionEndOnExit(session, counters).waitForFinished();
    // If nothing was captured the index is -1, for which value() gives an empty string; the check
    // then fails without reading out of range.
    EXPECT_EQ(client->captured().value(client->captured().size() - 1), QStringLiteral("tp_session_end"));
}
