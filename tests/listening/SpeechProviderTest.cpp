/*
 * Runs the speech session on a fake platform: a provider container gets a fake clock, fake timers
 * and scripted recorder and worker doubles, so start, stop, failure and timeout paths need no
 * microphone or model. The tests act through the session object or emit observations straight from
 * a recogniser, then read the state, partial text, finals and errors back from their providers.
 * Time moves when a test advances the fake timers, and queued work runs when it drains events or
 * waits on a future. The last tests call script language detection and error text shortening as
 * plain functions.
 */
#include "support/FutureWaiting.h"
#include "support/TestWait.h"
#include "support/speech/SessionFakes.h"

#include "core/SharedPreferencesProvider.h"
#include "library/ScriptProviders.h"
#include "settings/SettingsStore.h"
#include "speech/session/RecognizerProviders.h"
#include "speech/session/SpeechProvider.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// A provider container whose recognisers are built on the fake platform.
class SpeechSessionTest : public ::testing::Test
{
protected:
    // googletest builds a new fixture for each test, so each one gets its own preferences file and
    // no setting leaks into the next test.
    QTemporaryDir dir;
    FakeSpeechPlatform platform;
    // Shared ownership keeps replaced recognisers alive after the container has let go of them, so
    // a test can still ask an old one whether it was disposed.
    QList<std::shared_ptr<SherpaOnnxRecognizer>> created;
    bool createdOnlyAfterDisposal = true; // every recogniser was built after its predecessors were disposed
    // Declared last, so it is destroyed before the platform and the list that its recogniser
    // factory uses through the captured this.
    std::unique_ptr<ProviderContainer> container;

    // Fixing the platform locale to en-US keeps the language fallback independent of the machine
    // that runs the tests.
    void SetUp() override
    {
        auto store = std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("prefs.json")));
        container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            sharedPreferencesProvider.overrideWithValue(store),
            speechClockProvider.overrideWithValue(platform.clock),
            speechTimerSchedulerProvider.overrideWithValue(platform.timers),
            platformLocaleProvider.overrideWithValue(QLocale(QLocale::English, QLocale::UnitedStates)),
            recognizerFactoryProvider.overrideWithValue([this](const AppSettings &settings, const QString &language) {
                // The check has to happen at the moment of building: looking at the old
                // recognisers afterwards would show that they closed, but not that they closed
                // first. One violation makes the flag false for the rest of the test.
                for (const auto &earlier : created)
                    createdOnlyAfterDisposal = createdOnlyAfterDisposal && earlier->streamsClosed();
                auto recognizer = SherpaOnnxRecognizer::create(language, settings.sherpaEchoCancelEnabled,
                                                               settings.sherpaNoiseSuppressEnabled,
                                                               settings.sherpaAutoGainEnabled, platform.environment());
                // Kept with its concrete type, because the tests read its lifecycle and emit its
                // signals, while the provider gets the base class.
                created.append(recognizer);
                return readyFuture(std::static_pointer_cast<SpeechRecognizer>(recognizer));
            }),
        });
    }
    void TearDown() override
    {
        // The container goes first and the events are drained after it, so work queued by the
        // disposal still finds the platform and the recognisers alive.
        container.reset();
        drainEvents();
    }

    std::shared_ptr<SpeechProvider> speech() { return container->read(speechProvider); }
    SpeechRecognitionState state() { return container->read(speechRecognitionStateProvider); }
    std::optional<QString> errorMessage() { return container->read(speechErrorMessageProvider); }

    // Waits for the future and gives its error text, or an empty string when it succeeded. A
    // timeout is recorded as a test failure but does not end the test, because the wait is checked
    // with EXPECT.
    template<class T>
    QString outcome(QFuture<T> future)
    {
        EXPECT_TRUE(waitUntilFinished(future));
        return futureError(future);
    }

    SpeechObservation partial(const QString &text, bool evidenceOnly = false, bool isFinal = false)
    {
        SpeechObservation o;
        o.text = text;
        o.evidenceOnly = evidenceOnly;
        o.isFinal = isFinal;
        return o;
    }
};

TEST_F(SpeechSessionTest, StartsOnceListensAndStopsBackToIdle)
{
    // The second start is made before the first has been waited for. Both must succeed while
    // sharing one recogniser and one stream, number 1.
    const QFuture<void> first = speech()->startListening();
    const QFuture<void> second = speech()->startListening();
    EXPECT_EQ(outcome(first), QString());
    EXPECT_EQ(outcome(second), QString());
    EXPECT_EQ(state(), SpeechRecognitionState::listening);
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(platform.worker().startedStreams, QList<qint64>{1});

    QList<SpeechObservation> seen;
    speech()->addObservationListener(this, [&](const SpeechObservation &o) { seen.append(o); });
    platform.worker().sendPartial(QStringLiteral("hello"), 1);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(container->read(partialTextProvider), QStringLiteral("hello"));

    // A stop empties the partial text and returns both the session and the recogniser to idle; the
    // recogniser is kept, not disposed.
    EXPECT_EQ(outcome(speech()->stopRecognition()), QString());
    EXPECT_EQ(state(), SpeechRecognitionState::idle);
    EXPECT_EQ(container->read(partialTextProvider), QString());
    EXPECT_EQ(created[0]->lifecycle(), SherpaRecognizerLifecycle::idle);
    // This late result carries the number of the stopped stream. The listener is still registered,
    // so an unchanged count shows that the session no longer passes the result on.
    platform.worker().sendPartial(QStringLiteral("after stop"), 1);
    EXPECT_EQ(seen.size(), 1);
}

// Goes through several failures in one session without rebuilding anything by hand, so each start
// also shows that the failure before it left nothing that blocks a retry.
TEST_F(SpeechSessionTest, StartFailureShowsTheCutTextWhatToFixAndALaterStartClearsIt)
{
    auto problem = [this] { return container->read(speechSetupProblemProvider); };
    // The model files are missing: the error names the folder they belong in.
    const QString folder = QStringLiteral("/opt/oratelle/assets/models/sensevoice");
    platform.missingModelFolder = folder;
    EXPECT_NE(outcome(speech()->startListening()), QString());
    EXPECT_EQ(state(), SpeechRecognitionState::error);
    EXPECT_EQ(problem(), (SpeechSetupProblem{SpeechSetupProblemKind::speechModelMissing, folder}));
    platform.missingModelFolder.reset();

    // No input device at all.
    platform.recorder().start.failure = std::make_exception_ptr(AudioInputMissingError());
    EXPECT_EQ(outcome(speech()->startListening()), QStringLiteral("No audio input device available"));
    EXPECT_EQ(state(), SpeechRecognitionState::error);
    EXPECT_EQ(errorMessage(), QStringLiteral("No audio input device available"));
    EXPECT_EQ(problem(), (SpeechSetupProblem{SpeechSetupProblemKind::noAudioInputDevice, QString()}));
    EXPECT_FALSE(platform.recorder().isRecording());

    // Any other failure has nothing for the user to fix outside the app.
    platform.recorder().start =
        ScriptedStep{QStringLiteral("Audio input device \"USB\" could not be opened (error 1)")};
    EXPECT_NE(outcome(speech()->startListening()), QString());
    // The problem of the previous failure must be gone here: a start that fails for another reason
    // replaces it with none instead of leaving old advice on screen.
    EXPECT_EQ(problem(), std::nullopt);

    platform.recorder().start = ScriptedStep{}; // a device appeared
    EXPECT_EQ(outcome(speech()->startListening()), QString());
    EXPECT_EQ(state(), SpeechRecognitionState::listening);
    EXPECT_EQ(errorMessage(), std::nullopt);
    EXPECT_EQ(problem(), std::nullopt);

    // A stream error while listening (the worker died) shows as an error too.
    platform.worker().die(QStringLiteral("sherpa decode worker crashed"));
    EXPECT_EQ(state(), SpeechRecognitionState::error);
    EXPECT_EQ(errorMessage(), QStringLiteral("sherpa decode worker crashed"));
    // Stopping after the crash succeeds and makes the session startable again. The total of two
    // workers shows that one worker served the starts before the crash and that the crash alone
    // led to a new one.
    EXPECT_EQ(outcome(speech()->stopRecognition()), QString());
    EXPECT_EQ(outcome(speech()->startListening()), QString());
    EXPECT_EQ(platform.workers.size(), 2);
}

// A stop must not wait forever behind a start whose device never answers. It gives the start 3000
// ms, then abandons it and puts a new recorder in place of the stuck one.
TEST_F(SpeechSessionTest, StopRecoversFromAHungStartWithinItsLimit)
{
    platform.nextRecorderStart.hang = true;
    const QFuture<void> start = speech()->startListening();
    drainEvents();
    const QFuture<void> stop = speech()->stopRecognition();
    drainEvents();
    EXPECT_FALSE(stop.isFinished());
    // Checks both sides of the limit: at 2999 ms the stop is still waiting, and one more
    // millisecond lets it finish.
    platform.timers->advanceMs(2999);
    drainEvents();
    EXPECT_FALSE(stop.isFinished());
    platform.timers->advanceMs(1);
    EXPECT_EQ(outcome(stop), QString());
    EXPECT_EQ(state(), SpeechRecognitionState::idle);
    EXPECT_EQ(created[0]->lifecycle(), SherpaRecognizerLifecycle::idle);
    EXPECT_EQ(platform.recorders.size(), 2);

    // Gives the replacement recorder a step that succeeds, so the next start does not depend on
    // the hang scripted for the first one.
    platform.recorder().start = ScriptedStep{};
    EXPECT_EQ(outcome(speech()->startListening()), QString());
    EXPECT_EQ(state(), SpeechRecognitionState::listening);

    // The abandoned start ends when its device finally answers; nothing of it stays behind.
    platform.recorders.first()->start.release();
    drainEvents();
    EXPECT_TRUE(start.isFinished());
    EXPECT_EQ(state(), SpeechRecognitionState::listening);
}

// Here the start hangs while the worker is spawning, and the stop arrives before it has
// subscribed. When the spawn completes, the start must notice that it is out of date and finish
// without an error, without a subscription and without moving the state to listening.
TEST_F(SpeechSessionTest, AStartSupersededByAStopDoesNotSubscribe)
{
    platform.nextSpawn.hang = true;
    const QFuture<void> start = speech()->startListening();
    drainEvents();
    const QFuture<void> stop = speech()->stopRecognition();
    drainEvents();
    platform.worker().spawn.release();
    EXPECT_EQ(outcome(start), QString());
    EXPECT_EQ(outcome(stop), QString());
    EXPECT_EQ(state(), SpeechRecognitionState::idle);
    EXPECT_FALSE(speech()->hasActiveSubscription());
    // The queued stop ran after the start on the recogniser's chain.
    EXPECT_EQ(created[0]->lifecycle(), SherpaRecognizerLifecycle::idle);
    EXPECT_FALSE(platform.recorder().isRecording());
}

// A stop asks for the recogniser like any other use, which builds one. It is not initialised, so
// such a stop costs no worker start.
TEST_F(SpeechSessionTest, StopBeforeAnyStartStillCreatesAndStopsARecognizer)
{
    EXPECT_EQ(outcome(speech()->stopRecognition()), QString());
    EXPECT_EQ(created.size(), 1);
    EXPECT_FALSE(created[0]->isInitialized());
    EXPECT_EQ(state(), SpeechRecognitionState::idle);
}

TEST_F(SpeechSessionTest, PartialsAreDeduplicatedAndThrottled)
{
    ASSERT_EQ(outcome(speech()->startListening()), QString());
    auto recognizer = created[0];
    // Both listeners write to the same list, so it also proves the order of delivery: an
    // observation reaches the observation listener before the partial made from it is published.
    QStringList order;
    QStringList published;
    speech()->addObservationListener(this,
                                     [&](const SpeechObservation &o) { order << QStringLiteral("obs:") + o.text; });
    QList<qint64> publishedAtMs;
    speech()->addPartialListener(this, [&](const SpeechObservation &o) {
        order << QStringLiteral("partial:") + o.text;
        published << o.text;
        publishedAtMs << platform.timers->elapsedMs();
    });

    // Emitting on the recogniser skips the worker and its stream numbers, so the test controls the
    // arrival time of each text exactly.
    auto emitPartial = [&](const SpeechObservation &o) { emit recognizer->observation(o); };
    emitPartial(partial(QStringLiteral("a")));
    EXPECT_EQ(order, (QStringList{QStringLiteral("obs:a"), QStringLiteral("partial:a")}));

    // Every 10 ms a new text: at most one publication per 24 ms, always the newest.
    for (int i = 0; i < 10; ++i) {
        // The text a goes out at 0 ms and t0 arrives at 10 and t1 at 20, so the slot at 24 ms
        // publishes t1. The slots at 48, 72 and 96 ms then find t3, t6 and t8 as the newest, and
        // t9, arriving at 100 ms, goes out at 120.
        platform.timers->advanceMs(10);
        emitPartial(partial(QStringLiteral("t%1").arg(i)));
    }
    platform.timers->advanceMs(50);
    EXPECT_EQ(published, (QStringList{QStringLiteral("a"), QStringLiteral("t1"), QStringLiteral("t3"),
                                      QStringLiteral("t6"), QStringLiteral("t8"), QStringLiteral("t9")}));
    for (int i = 1; i < publishedAtMs.size(); ++i)
        EXPECT_GE(publishedAtMs[i] - publishedAtMs[i - 1], 24);
    EXPECT_EQ(container->read(partialTextProvider), QStringLiteral("t9"));
    // Throttling does not touch observation listeners: they get a and all ten numbered texts, 11
    // in total.
    EXPECT_EQ(order.filter(QRegularExpression(QStringLiteral("^obs:"))).size(), 11);

    // The same text again 100 ms later is dropped; 200 ms later it is published again.
    published.clear();
    // The first t9 arrived at 100 ms, and the clock now goes from 150 to 250 ms, so the repeat is
    // 150 ms old and inside the 180 ms window. At 350 ms the repeat passes, which also shows that
    // a dropped repeat does not extend the window.
    platform.timers->advanceMs(100);
    emitPartial(partial(QStringLiteral("t9")));
    platform.timers->advanceMs(100);
    EXPECT_TRUE(published.isEmpty());
    emitPartial(partial(QStringLiteral("t9")));
    EXPECT_EQ(published, QStringList{QStringLiteral("t9")});

    // Evidence reaches observation listeners only and leaves the de-duplication memory alone.
    order.clear();
    platform.timers->advanceMs(50);
    emitPartial(partial(QStringLiteral("evidence"), true));
    platform.timers->advanceMs(50);
    EXPECT_EQ(order, QStringList{QStringLiteral("obs:evidence")});
    // This t9 comes 100 ms after the accepted one. Had the evidence replaced the remembered text,
    // t9 would count as new and be published a second time.
    emitPartial(partial(QStringLiteral("t9")));
    EXPECT_EQ(published.size(), 1); // still within 180 ms of the accepted "t9"
}

// Finals are neither throttled nor merged: six arrive without any time passing, and the list drops
// the oldest, final 1, to stay at five.
TEST_F(SpeechSessionTest, FinalsKeepTheLastFiveTexts)
{
    ASSERT_EQ(outcome(speech()->startListening()), QString());
    auto recognizer = created[0];
    emit recognizer->observation(partial(QStringLiteral("partial")));
    for (int i = 1; i <= 6; ++i)
        emit recognizer->observation(partial(QStringLiteral("final %1").arg(i), false, true));
    // A blank final is left out of the recent texts, yet it still becomes the last final
    // observation, so the two providers can disagree on purpose.
    emit recognizer->observation(partial(QStringLiteral("   "), false, true));
    EXPECT_EQ(container->read(recentFinalTextsProvider),
              (QStringList{QStringLiteral("final 2"), QStringLiteral("final 3"), QStringLiteral("final 4"),
                           QStringLiteral("final 5"), QStringLiteral("final 6")}));
    EXPECT_EQ(container->read(lastFinalObservationProvider)->text, QStringLiteral("   "));
    // A final clears the latest partial observation but leaves the partial text as it was; readers
    // of the two providers must not expect them to change together.
    EXPECT_EQ(container->read(latestPartialObservationProvider), std::nullopt);
    EXPECT_EQ(container->read(partialTextProvider), QStringLiteral("partial"));
    // A final clears the de-duplication memory: the same partial is published at once.
    emit recognizer->observation(partial(QStringLiteral("partial")));
    EXPECT_EQ(container->read(latestPartialObservationProvider)->text, QStringLiteral("partial"));
}

// Prewarming does the slow initialisation ahead of time but must never open the recorder, hence
// the check for zero starts.
TEST_F(SpeechSessionTest, PrewarmInitialisesWithoutListening)
{
    EXPECT_EQ(outcome(speech()->prewarmRecognizer()), QString());
    EXPECT_TRUE(created[0]->isInitialized());
    EXPECT_EQ(created[0]->lifecycle(), SherpaRecognizerLifecycle::idle);
    EXPECT_EQ(platform.recorder().starts, 0);

    // Both calls must reach the worker although nothing is listening yet.
    speech()->setRecognitionSuspended(true);
    speech()->setRecognitionDecodeProfile(RealtimeDecodeProfile::responsive);
    EXPECT_EQ(platform.worker().suspensions, QList<bool>{true});
    EXPECT_EQ(platform.worker().profiles.last(), RealtimeDecodeProfile::responsive);
}

TEST_F(SpeechSessionTest, SettingChangesRebuildAfterDisposalAndResetTheSession)
{
    // Reading the watcher brings it to life. It has to exist before the language changes, because
    // it is what resets the session further down.
    container->read(effectiveSpeechLanguageWatcher);
    auto settings = container->notifier(settingsProvider);
    settings->setSpeechLanguage(QStringLiteral("zh"));
    ASSERT_EQ(outcome(speech()->startListening()), QString());
    ASSERT_EQ(created.size(), 1);
    // The setting holds zh, while the recogniser reports the full tag zh-CN.
    EXPECT_EQ(created[0]->language(), QStringLiteral("zh-CN"));

    settings->setFontSize(40); // unrelated: no rebuild
    drainEvents();
    EXPECT_EQ(created.size(), 1);
    EXPECT_EQ(state(), SpeechRecognitionState::listening);

    settings->setSpeechLanguage(QStringLiteral("en-US"));
    // Checked without draining events: the reset happens within the setter call, before a new
    // recogniser exists.
    EXPECT_EQ(state(), SpeechRecognitionState::idle); // reset by the language watcher
    // The next use builds the new recogniser, once the old one is disposed.
    ASSERT_TRUE(waitUntilFinished(container->read(recognizerProvider)));
    ASSERT_EQ(created.size(), 2);
    EXPECT_TRUE(created[0]->isDisposed());
    EXPECT_EQ(created[0]->lifecycle(), SherpaRecognizerLifecycle::disposed);
    EXPECT_EQ(created[1]->language(), QStringLiteral("en-US"));
    EXPECT_EQ(platform.workers[0]->disposals, 1);

    // A changed audio option also needs a new recogniser, since the factory passes these options
    // in when it creates one.
    settings->setSherpaNoiseSuppressEnabled(true);
    ASSERT_TRUE(waitUntilFinished(container->read(recognizerProvider)));
    ASSERT_EQ(created.size(), 3);
    EXPECT_TRUE(created[1]->isDisposed());
    EXPECT_TRUE(created[2]->noiseSuppress());
    EXPECT_TRUE(createdOnlyAfterDisposal);
}

// An explicit setting beats the script, and the script beats the locale. The value system means
// that no language was chosen, which lets the lower two take part.
TEST_F(SpeechSessionTest, EffectiveLanguageFollowsSettingThenScriptThenLocale)
{
    auto settings = container->notifier(settingsProvider);
    auto selected = container->notifier(selectedScriptProvider);
    auto script = [](const QString &content) {
        OraScript s;
        s.content = content;
        return std::optional<OraScript>(s);
    };
    EXPECT_EQ(container->read(effectiveSpeechLanguageProvider), QStringLiteral("en-US")); // the locale
    selected->setState(script(QStringLiteral("今日は良い天気ですね")));
    EXPECT_EQ(container->read(effectiveSpeechLanguageProvider), QStringLiteral("ja-JP"));
    // The Japanese script is still selected here, so zh shows that the setting wins over it.
    settings->setSpeechLanguage(QStringLiteral("zh"));
    EXPECT_EQ(container->read(effectiveSpeechLanguageProvider), QStringLiteral("zh"));
    settings->setSpeechLanguage(QStringLiteral("system"));
    // Hello has five letters, too few for detection to decide, so the answer comes from the en-US
    // locale and not from the script.
    selected->setState(script(QStringLiteral("Hello")));
    EXPECT_EQ(container->read(effectiveSpeechLanguageProvider), QStringLiteral("en-US"));

    // With no script the locale decides: Chinese gives zh whatever the territory, Japanese gives
    // ja-JP, and a language outside these, such as German, falls back to en-US.
    EXPECT_EQ(effectiveSpeechLanguage(QStringLiteral("system"), {}, QLocale(QLocale::Chinese, QLocale::Taiwan)),
              QStringLiteral("zh"));
    EXPECT_EQ(effectiveSpeechLanguage(QStringLiteral("system"), {}, QLocale(QLocale::Japanese)),
              QStringLiteral("ja-JP"));
    EXPECT_EQ(effectiveSpeechLanguage(QStringLiteral("system"), {}, QLocale(QLocale::German)), QStringLiteral("en-US"));
}

// Five counted characters give no answer and six can. Spaces, digits, punctuation and emoji do not
// count. A language also needs a clear lead: 10 Latin of 12 is enough, 6 of 11 is not. Kana beside
// Han points to Japanese, but a single kana among five Han still gives zh.
TEST(ScriptLanguageDetectionTest, CountsScriptsAndNeedsAClearMajority)
{
    const struct {
        QString text;
        std::optional<QString> language;
    } cases[] = {
        {QStringLiteral("日本語を話します"), QStringLiteral("ja-JP")}, // 5 Han... with kana
        {QStringLiteral("今日は天気がいい"), QStringLiteral("ja-JP")},
        {QStringLiteral("六个汉字而已"), QStringLiteral("zh")},
        {QStringLiteral("hello"), std::nullopt},                       // total 5
        {QStringLiteral("hello world 你好"), QStringLiteral("en-US")}, // 10 Latin, 2 Han
        {QStringLiteral("abc你好"), std::nullopt},                     // total 5
        {QStringLiteral("の中文汉字测"), QStringLiteral("zh")},        // 1 kana, 5 Han
        {QStringLiteral("😀😀😀😀😀😀😀 123 !!"), std::nullopt},
        {QStringLiteral("abcdef 你好吗朋友"), std::nullopt}, // 6 Latin, 5 Han
        {QString(), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(detectScriptSpeechLanguage(c.text).language, c.language) << c.text.toStdString();
    // A supplementary-plane Han character counts once (U+20000 is outside the counted blocks).
    EXPECT_EQ(detectScriptSpeechLanguage(QString::fromUcs4(U"\U00020000\U00020000\U00020000汉字汉字汉字")).language,
              QStringLiteral("zh"));
}

// The longest result is 80 characters. A text of 100 is cut to 77 plus three dots, while one of
// exactly 80 stays whole. A colon at the very start has no type name before it, so nothing is
// dropped there.
TEST(CutErrorTextTest, DropsTheTypePrefixAndCutsLongTexts)
{
    EXPECT_EQ(cutErrorText(QStringLiteral("Exception: Microphone permission not granted")),
              QStringLiteral("Microphone permission not granted"));
    EXPECT_EQ(cutErrorText(QStringLiteral(": leading")), QStringLiteral(": leading"));
    EXPECT_EQ(cutErrorText(QStringLiteral("  plain  ")), QStringLiteral("plain"));
    const QString longText = QString(100, QLatin1Char('x'));
    EXPECT_EQ(cutErrorText(longText), QString(77, QLatin1Char('x')) + QStringLiteral("..."));
    EXPECT_EQ(cutErrorText(QString(80, QLatin1Char('y'))), QString(80, QLatin1Char('y')));
}
} // namespace
