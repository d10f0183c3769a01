// The output store on the view channel: the host's calls (snapshot, delta, mode, status, locale,
// ping), what the store sends (ready, commands, window calls), the bindings' handler ownership
// and the frame-pump watchdog.
#include "core/ChannelCall.h"
#include "core/Log.h"
#include "output/OutputFramePumpWatchdog.h"
#include "output/OutputSnapshotWriter.h"
#include "output/PrompterOutputStore.h"
#include "output/PrompterOutputViewChannel.h"

#include "OutputViewTestHost.h"
#include "support/FutureWaiting.h"
#include "support/LogCapture.h"
#include "support/TestWait.h"

#include <gtest/gtest.h>

namespace {

// Drives a real store through its channel binding: the host end sends calls in, the store's state
// and its notifications show the effect, and the calls recorded by the host show what the store
// sent out. The binding is declared after the engine and the host, so it is destroyed before the
// engine whose messenger it uses.
class OutputStoreTest : public ::testing::Test
{
protected:
    OutputStoreTest()
    {
        // The seed ignores its argument, which makes the command ids predictable. The spaces
        // around it are there to be trimmed, as the command test checks.
        binding = std::make_unique<PrompterOutputViewChannel>(
            &output.engine.messenger(), &output.engine, prompterOutputViewChannelName,
            [](qint64) { return QStringLiteral(" 1700000000000000 "); });
        // A borrowed pointer: the binding's store stays readable after dispose(), which several
        // tests rely on, but not after the binding itself is destroyed.
        store = binding->store().get();
        // Counts the store's general signal. Mode changes go through modeNotifier() and don't add
        // to it.
        QObject::connect(store, &PrompterOutputStore::changed, [this] { ++notifications; });
    }
    // Builds the map with the snapshot writer itself, so writer and reader are tested against each
    // other.
    MethodResult snapshot(qint64 sequence, const QString &text = QStringLiteral("Hello world"),
                          const QString &session = QStringLiteral("s1"))
    {
        return host.call(QStringLiteral("snapshot"), outputSnapshotToMap(outputTestSnapshot(sequence, text, session)));
    }
    // A delta for session s1, the default session of snapshot(). The four indexes share one value,
    // so a test can check the locked index alone to see whether the delta was applied.
    QVariantMap deltaMap(qint64 sequence, qint64 locked)
    {
        return {{QStringLiteral("protocolVersion"), 3},
                {QStringLiteral("sequence"), sequence},
                {QStringLiteral("sessionId"), QStringLiteral("s1")},
                {QStringLiteral("isListening"), true},
                {QStringLiteral("lockedCharIndex"), locked},
                {QStringLiteral("partialEndIndex"), locked},
                {QStringLiteral("predictedCharIndex"), locked},
                {QStringLiteral("scrollAnchorIndex"), locked}};
    }
    // The total since the test began. Tests compare running totals, so a call that must not ask
    // for a snapshot shows as an unchanged number.
    int requests() const { return int(host.callsOf(QStringLiteral("requestSnapshot")).size()); }

    TestOutputEngine output;
    OutputViewTestHost host{output.engine.endpointName()};
    std::unique_ptr<PrompterOutputViewChannel> binding;
    PrompterOutputStore *store = nullptr;
    int notifications = 0;
};

TEST_F(OutputStoreTest, SnapshotsOfASessionAreOrderedBySequence)
{
    QStringList lines;
    {
        LogCapture log;
        EXPECT_TRUE(snapshot(5).isSuccess());
        lines = log.lines();
    }
    ASSERT_TRUE(store->frameState());
    EXPECT_EQ(store->frameState()->sequence, 5);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString &l) {
        return l.endsWith(QStringLiteral("FIRST SNAPSHOT ARRIVED seq=5 session=s1"));
    }));
    EXPECT_EQ(notifications, 1);
    const quint64 lists = store->frameListsIdentity();

    // A repeated sequence (5) and an older one (4) are both dropped, yet the host gets a success:
    // arriving late is not an error.
    for (qint64 stale : {5, 4}) {
        EXPECT_TRUE(snapshot(stale, QStringLiteral("older")).isSuccess());
        EXPECT_EQ(store->frameState()->text, QStringLiteral("Hello world"));
    }
    EXPECT_EQ(notifications, 1) << "a dropped snapshot notifies nobody";
    // Sequence 1 is below 5 but is accepted, because the order holds only within one session.
    snapshot(1, QStringLiteral("next session"), QStringLiteral("s2"));
    EXPECT_EQ(store->frameState()->text, QStringLiteral("next session")) << "another session starts over";
    EXPECT_NE(store->frameListsIdentity(), lists) << "every accepted snapshot brings new lists";
}

TEST_F(OutputStoreTest, AScriptSentAgainStaysTheAcceptedTextAndAnEditedOneReplacesIt)
{
    // Script-sized: the channel keeps such a text and hands the same one out again.
    const QString script = QString(20000, QLatin1Char('a')) + QStringLiteral(" 台本");
    // Same length, with one character changed in the middle, so comparing lengths or the ends of
    // the text would miss the edit.
    const QString edited = QString(script).replace(10000, 1, QLatin1Char('b'));
    // keepsAccepted tells whether the store must go on using the very same character buffer as
    // before the step, not just an equal text.
    struct Step {
        qint64 sequence;
        QString text;
        bool keepsAccepted;
    };
    // Sending a text again keeps the buffer (2 and 4); an edit (3) or a shortened text (5)
    // replaces it. Step 6 brings back the first script, but the text accepted just before it is
    // the short one, so the buffer changes again.
    for (const auto &[sequence, text, keepsAccepted] : std::vector<Step>{{1, script, false},
                                                                         {2, script, true},
                                                                         {3, edited, false},
                                                                         {4, edited, true},
                                                                         {5, script.left(17000), false},
                                                                         {6, script, false}}) {
        // This copy shares the accepted buffer and keeps it alive through the call. Without it the
        // buffer could be freed and its address reused, and the pointer comparison would prove
        // nothing.
        const QString accepted = store->frameState() ? store->frameState()->text : QString();
        ASSERT_TRUE(snapshot(sequence, text).isSuccess());
        ASSERT_EQ(store->frameState()->sequence, sequence);
        EXPECT_EQ(store->frameState()->text, text) << sequence;
        EXPECT_EQ(store->frameState()->text.constData() == accepted.constData(), keepsAccepted) << sequence;
    }
    // Reusing the buffer doesn't silence the notification: all six snapshots are reported.
    EXPECT_EQ(notifications, 6);
}

TEST_F(OutputStoreTest, DeltasApplyInSequenceAndGapsAskForASnapshot)
{
    // A delta holds only changes, so with no snapshot to apply it to the store asks for one.
    host.call(QStringLiteral("delta"), deltaMap(1, 3));
    EXPECT_EQ(requests(), 1) << "no frame yet";
    snapshot(5);
    const quint64 lists = store->frameListsIdentity();
    // 6 directly follows 5, so the delta is applied to the held frame and its sequence becomes the
    // frame's.
    host.call(QStringLiteral("delta"), deltaMap(6, 4));
    EXPECT_EQ(store->frameState()->lockedCharIndex, 4);
    EXPECT_EQ(store->frameState()->sequence, 6);
    EXPECT_EQ(store->frameListsIdentity(), lists) << "an applied delta keeps the lists";
    const int before = notifications;
    // A repeated delta is ignored without a new request, since nothing is missing.
    host.call(QStringLiteral("delta"), deltaMap(6, 9));
    EXPECT_EQ(notifications, before) << "not newer: nothing changes";
    EXPECT_EQ(requests(), 1);
    // 8 after 6 means that 7 was lost. The delta is not applied, so the locked index stays at 4
    // until a snapshot comes.
    host.call(QStringLiteral("delta"), deltaMap(8, 9));
    EXPECT_EQ(requests(), 2) << "a gap asks for a snapshot";
    EXPECT_EQ(store->frameState()->lockedCharIndex, 4);
    EXPECT_TRUE(host.call(QStringLiteral("delta"), QStringLiteral("garbage")).isSuccess());
    EXPECT_EQ(requests(), 3) << "a bad delta never fails the host's call";
    // A snapshot that can't be read is treated like a bad delta: success for the host and a
    // request for a new one.
    EXPECT_TRUE(host.call(QStringLiteral("snapshot"), QVariantMap{{QStringLiteral("sequence"), QStringLiteral("x")}})
                    .isSuccess());
    EXPECT_EQ(requests(), 4);
}

TEST_F(OutputStoreTest, ModeStatusAndPing)
{
    int modeChanges = 0;
    store->modeNotifier().addListener([&](PrompterOutputMode) { ++modeChanges; });
    const QVariantMap floating{{QStringLiteral("mode"), QStringLiteral("floating")}};
    host.call(QStringLiteral("mode"), floating);
    // The same mode again is no change, so the listener is called once for the two calls.
    host.call(QStringLiteral("mode"), floating);
    EXPECT_EQ(store->modeNotifier().value(), PrompterOutputMode::floating);
    EXPECT_EQ(modeChanges, 1);
    // A null mode, an argument that is no map and an unknown name: each asks for a snapshot and
    // leaves the mode as it was.
    for (const QVariant &bad : {QVariant(QVariantMap{{QStringLiteral("mode"), QVariant::fromValue(nullptr)}}),
                                QVariant(QStringLiteral("floating")),
                                QVariant(QVariantMap{{QStringLiteral("mode"), QStringLiteral("sideways")}})})
        EXPECT_TRUE(host.call(QStringLiteral("mode"), bad).isSuccess());
    EXPECT_EQ(requests(), 3);
    EXPECT_EQ(store->modeNotifier().value(), PrompterOutputMode::floating);

    const QVariantMap unresponsive{{QStringLiteral("mode"), QStringLiteral("floating")},
                                   {QStringLiteral("reason"), QStringLiteral("outputUnresponsive")}};
    host.call(QStringLiteral("status"), unresponsive);
    // Repeating the status notifies nobody. The count of 1 also shows that the earlier mode change
    // didn't go through the general signal.
    host.call(QStringLiteral("status"), unresponsive);
    EXPECT_TRUE(store->isOutputUnresponsive());
    EXPECT_EQ(notifications, 1);
    // A status without a reason clears the unresponsive state, so the host needs no separate
    // message for recovery.
    host.call(QStringLiteral("status"), QVariantMap{{QStringLiteral("mode"), QStringLiteral("floating")}});
    EXPECT_FALSE(store->isOutputUnresponsive());
    EXPECT_EQ(notifications, 2);

    EXPECT_EQ(host.call(QStringLiteral("ping")).value(), QVariant(true));
    EXPECT_TRUE(host.call(QStringLiteral("dance")).isNotImplemented());
}

TEST_F(OutputStoreTest, LocaleCalls)
{
    const auto locale = [&](const QVariant &value) {
        return host.call(QStringLiteral("locale"), QVariantMap{{QStringLiteral("locale"), value}});
    };
    // Unlike a bad delta or mode, a bad locale call fails towards the host, with the resync error
    // as its message.
    MethodResult bad = host.call(QStringLiteral("locale"), QStringLiteral("ja"));
    ASSERT_TRUE(bad.isError());
    EXPECT_EQ(bad.errorMessage(), QStringLiteral("PrompterOutputResyncRequired: Expected map arguments"));
    EXPECT_TRUE(locale(QStringLiteral("ja")).isError());
    EXPECT_TRUE(locale(QVariantMap{{QStringLiteral("languageCode"), QStringLiteral("  ")}}).isSuccess());
    EXPECT_FALSE(store->localeNotifier().value().received) << "a blank language changes nothing";
    EXPECT_EQ(notifications, 0);
    // The empty country code is stored as no country, so it compares equal to a locale sent
    // without one.
    locale(QVariantMap{{QStringLiteral("languageCode"), QStringLiteral("zh")},
                       {QStringLiteral("scriptCode"), QStringLiteral("Hant")},
                       {QStringLiteral("countryCode"), QStringLiteral("")}});
    const PrompterOutputLocaleState state = store->localeNotifier().value();
    EXPECT_TRUE(state.received);
    EXPECT_EQ(state.locale, (OutputLocaleCodes{QStringLiteral("zh"), QStringLiteral("Hant"), std::nullopt}));
    // An explicit null counts as received but carries no locale, which differs from the initial
    // state where nothing was received.
    locale(QVariant::fromValue(nullptr));
    EXPECT_EQ(store->localeNotifier().value(), (PrompterOutputLocaleState{true, std::nullopt}));
    locale(QVariant::fromValue(nullptr));
    // One for zh-Hant and one for the first null; the second null changes nothing.
    EXPECT_EQ(notifications, 2);
}

TEST_F(OutputStoreTest, CommandsCarryIdsAndRefuseBadArguments)
{
    output.settle();
    // Index 0 is a valid position and must be sent, so it can't be used to mean "no index".
    waitUntilFinished(store->sendOutputCommand(QStringLiteral("manualSync"), 0));
    waitUntilFinished(store->sendOutputCommand(QStringLiteral("playPause")));
    const QList<MethodCall> commands = host.callsOf(QStringLiteral("command"));
    ASSERT_EQ(commands.size(), 2);
    // The id is the trimmed seed, a dash and a counter that goes up with each command.
    EXPECT_EQ(commands[0].arguments.toMap(), (QVariantMap{{QStringLiteral("id"), QStringLiteral("1700000000000000-1")},
                                                          {QStringLiteral("name"), QStringLiteral("manualSync")},
                                                          {QStringLiteral("charIndex"), 0}}));
    // Without an index the key is left out altogether rather than sent as null.
    EXPECT_FALSE(commands[1].arguments.toMap().contains(QStringLiteral("charIndex")));
    EXPECT_TRUE(commands[1].arguments.toMap().value(QStringLiteral("id")).toString().endsWith(QStringLiteral("-2")));

    EXPECT_EQ(futureError(store->sendOutputCommand(QStringLiteral("dance"))),
              QStringLiteral("Invalid argument (name): Unsupported output command"));
    EXPECT_EQ(futureError(store->sendOutputCommand(QStringLiteral("rewind"), -1)),
              QStringLiteral("Invalid argument (charIndex): Must be non-negative"));
    // Another channel name keeps this binding from taking over the handler of the fixture's. Its
    // seed is blank once trimmed, so the command fails instead of going out with an id that has no
    // seed.
    PrompterOutputViewChannel blank(&output.engine.messenger(), &output.engine, QStringLiteral("other/view"),
                                    [](qint64) { return QStringLiteral("  "); });
    EXPECT_EQ(futureError(blank.store()->sendOutputCommand(QStringLiteral("rewind"))),
              QStringLiteral("Output command id factory returned an empty seed"));

    host.answers[QStringLiteral("command")] =
        MethodResult::error(QStringLiteral("invalid_arguments"), QStringLiteral("no"));
    auto refused = store->sendOutputCommand(QStringLiteral("rewind"));
    waitUntilFinished(refused);
    EXPECT_FALSE(futureError(refused).isEmpty()) << "a refusal fails the future";
}

TEST_F(OutputStoreTest, WindowCallsAndADisposedStore)
{
    // A move by zero finishes without a call to the host, so one moveFloatingBy is expected for
    // the two requests.
    waitUntilFinished(store->sendMoveFloatingBy(QPointF(0, 0)));
    waitUntilFinished(store->sendMoveFloatingBy(QPointF(3, -4)));
    waitUntilFinished(store->sendResizeFloatingBy(QPointF(10, 0)));
    waitUntilFinished(store->sendStartWindowDrag());
    ASSERT_EQ(host.callsOf(QStringLiteral("moveFloatingBy")).size(), 1);
    EXPECT_EQ(host.callsOf(QStringLiteral("moveFloatingBy"))[0].arguments.toMap(),
              (QVariantMap{{QStringLiteral("dx"), 3.0}, {QStringLiteral("dy"), -4.0}}));
    EXPECT_EQ(host.callsOf(QStringLiteral("resizeFloatingBy")).size(), 1);
    EXPECT_EQ(host.callsOf(QStringLiteral("startWindowDrag")).size(), 1);

    host.answers[QStringLiteral("isPrimaryMouseButtonDown")] = MethodResult::success(true);
    auto down = store->queryPrimaryMouseButton();
    waitUntilFinished(down);
    EXPECT_EQ(down.result(), std::optional<bool>(true));
    // An answer that is no bool gives an empty optional, so a caller can tell "unknown" from "not
    // pressed".
    host.answers[QStringLiteral("isPrimaryMouseButtonDown")] = MethodResult::success(QStringLiteral("yes"));
    auto odd = store->queryPrimaryMouseButton();
    waitUntilFinished(odd);
    EXPECT_EQ(odd.result(), std::nullopt);

    binding->dispose();
    // Counted after the disposal, so the comparison covers just the three requests below. Their
    // futures must still finish, or callers waiting on them would hang.
    const qsizetype calls = host.calls.size();
    waitUntilFinished(store->sendOutputCommand(QStringLiteral("rewind")));
    waitUntilFinished(store->requestOutputSnapshot());
    waitUntilFinished(store->sendMoveFloatingBy(QPointF(1, 1)));
    EXPECT_EQ(host.calls.size(), calls) << "a disposed store sends nothing";
}

TEST_F(OutputStoreTest, OneReadyInFlightAndNoneAfterSuccess)
{
    // A silent method is recorded but its answer is kept in host.pending, which holds the first
    // handshake open while the second one starts.
    host.silent.insert(QStringLiteral("ready"));
    auto first = store->startOutputHandshake();
    auto second = store->startOutputHandshake();
    output.settle();
    EXPECT_EQ(host.callsOf(QStringLiteral("ready")).size(), 1);
    // A single answer finishes both futures, because the second call joined the first instead of
    // sending its own.
    host.pending.takeFirst()(MethodResult::success());
    waitUntilFinished(second);
    EXPECT_TRUE(first.isFinished());
    EXPECT_TRUE(store->isStarted());
    // Once started, a handshake finishes without sending anything.
    waitUntilFinished(store->startOutputHandshake());
    output.settle();
    EXPECT_EQ(host.callsOf(QStringLiteral("ready")).size(), 1);
}

TEST_F(OutputStoreTest, TheLastBindingOwnsTheHandlerAndDisposingHandsItBack)
{
    // Uses the default channel name, which is also the fixture's, so both bindings compete for one
    // handler.
    auto later = std::make_unique<PrompterOutputViewChannel>(&output.engine.messenger(), &output.engine);
    EXPECT_EQ(PrompterOutputViewChannel::liveBindingCount(&output.engine.messenger(), prompterOutputViewChannelName),
              2);
    snapshot(1);
    EXPECT_FALSE(store->frameState());
    EXPECT_TRUE(later->store()->frameState()) << "the last binding answers";
    // The earlier binding gets the handler back with its own state: it never saw the first
    // snapshot and takes up from the second.
    later->dispose();
    snapshot(2);
    EXPECT_TRUE(store->frameState()) << "handed back to the earlier one";
    binding->dispose();
    EXPECT_TRUE(host.call(QStringLiteral("ping")).isNotImplemented()) << "no live binding: no handler";
    EXPECT_EQ(PrompterOutputViewChannel::liveBindingCount(&output.engine.messenger(), prompterOutputViewChannelName),
              0);
}

TEST_F(OutputStoreTest, WatchdogHealsFramesOffAtOnceAndAStuckFrameOnTheSecondTick)
{
    QStringList warnings;
    // The listener captures locals by reference, so it has to be removed before the test returns.
    const int listener = appLogger().addListener([&](const LogEvent &e) {
        if (e.level == LogLevel::warning)
            warnings.append(e.message);
    });
    OutputFramePumpWatchdog &watchdog = store->watchdog();
    // What one tick leaves for the next. The test passes the same object to each check, because a
    // stuck frame shows only in comparison with the tick before.
    FramePumpMemory memory;
    host.call(QStringLiteral("mode"), QVariantMap{{QStringLiteral("mode"), QStringLiteral("floating")}});
    // The hidden state turns the frame pump off, which the watchdog can see directly, so the first
    // tick already heals it.
    output.engine.handleLifecycleState(UiEngineLifecycleState::hidden);
    watchdog.checkFramePump(memory);
    output.settle();
    EXPECT_FALSE(output.engine.isFramePumpOff());
    const QList<MethodCall> wiggle = host.callsOf(QStringLiteral("resizeFloatingBy"));
    // The heal resizes the window by one and back again, which leaves its size as it was.
    ASSERT_EQ(wiggle.size(), 2);
    EXPECT_EQ(wiggle[0].arguments.toMap().value(QStringLiteral("dx")), 1.0);
    EXPECT_EQ(wiggle[1].arguments.toMap().value(QStringLiteral("dy")), -1.0);

    // A frame asked for but the time stamp standing still.
    output.frames.pump();
    // Notes the time stamp of the frame just pumped, the value the following ticks compare with.
    watchdog.checkFramePump(memory);
    output.engine.frames().scheduleFrame();
    // A frame is asked for and the stamp hasn't moved, but it may simply not be due yet. The tick
    // only marks it as suspect and sends no resize.
    watchdog.checkFramePump(memory);
    EXPECT_TRUE(memory.suspect);
    EXPECT_EQ(host.callsOf(QStringLiteral("resizeFloatingBy")).size(), 2);
    // Moves past the 10 s throttle that began with the first heal, so the second heal writes its
    // own line.
    output.clock->advanceMs(10'000);
    watchdog.checkFramePump(memory);
    output.settle();
    EXPECT_EQ(host.callsOf(QStringLiteral("resizeFloatingBy")).size(), 4) << "healed on the second tick";

    // Throttled: a heal within 10 s writes no line, the next says how many were held back.
    output.engine.handleLifecycleState(UiEngineLifecycleState::paused);
    // No time has passed since the last heal, so this one does its work but its warning is held
    // back and counted.
    watchdog.healIfFramePumpOff();
    output.settle();
    output.clock->advanceMs(10'000);
    output.engine.handleLifecycleState(UiEngineLifecycleState::hidden);
    watchdog.healIfFramePumpOff();
    output.settle();
    appLogger().removeListener(listener);
    // Four heals and three lines: at 0 s, at 10 s, and at 20 s, which reports the one held back at
    // 10 s. The second line mentions no throttling because nothing had been held back by then.
    ASSERT_EQ(warnings.size(), 3);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("帧泵被 lifecycle 关掉")));
    EXPECT_FALSE(warnings[1].contains(QStringLiteral("节流")));
    EXPECT_TRUE(warnings[2].endsWith(QStringLiteral("（此前 1 次已节流）")));
}

TEST_F(OutputStoreTest, AHealWhileAnotherRunsDoesNothingAndAFailedWiggleIsLogged)
{
    host.silent.insert(QStringLiteral("resizeFloatingBy"));
    OutputFramePumpWatchdog &watchdog = store->watchdog();
    watchdog.healFramePump();
    // The first heal is still waiting for its resize to be answered, so this call returns without
    // sending a second one.
    watchdog.healFramePump();
    output.settle();
    EXPECT_EQ(host.callsOf(QStringLiteral("resizeFloatingBy")).size(), 1);
    QStringList warnings;
    const int listener = appLogger().addListener([&](const LogEvent &e) { warnings.append(e.message); });
    // A failure has to end the heal as well. If the healing flag stayed set, later heals would be
    // ignored.
    host.pending.takeFirst()(MethodResult::error(QStringLiteral("output_unavailable"), QStringLiteral("gone")));
    output.settle();
    appLogger().removeListener(listener);
    EXPECT_FALSE(watchdog.isHealing());
    EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [](const QString &w) {
        return w.contains(QStringLiteral("🔧 [输出窗] 帧泵自愈的尺寸摆动失败："));
    }));
    host.silent.clear();
    watchdog.healFramePump();
    output.settle();
    // One call from the failed heal, which never sent its resize back, plus the two of a complete
    // heal.
    EXPECT_EQ(host.callsOf(QStringLiteral("resizeFloatingBy")).size(), 3) << "the watchdog stays usable";
}

} // namespace
