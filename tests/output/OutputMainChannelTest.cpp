// The main engine's endpoint: command checks, one run per id, the serial chain, status and
// snapshot requests, disposal and the registry; the client's methods; the command dispatch.
#include "OutputTestHost.h"
#include "output/PrompterOutputActions.h"
#include "support/FutureWaiting.h"
#include "support/TestWait.h"

#include <gtest/gtest.h>

namespace {
using Result = std::shared_ptr<std::optional<MethodResult>>;

// Drives the main engine's endpoint through a fake host. Commands, status reports and snapshot
// requests enter as host calls, handlers set by the test record what ran, and each reply lands in
// a shared optional that stays empty until the answer arrives. To look inside the serial chain,
// tests keep a handler's future open with a Completer, check the queue, then release it. The
// client tests go the other way: canned answers are put in the host first, then its recorded calls
// are compared. Replies come asynchronously, so results are read after a wait.
class OutputMainChannelTest : public ::testing::Test
{
protected:
    OutputMainChannelTest() : mainEngine(QStringLiteral("output-test-main")), host(mainEngine.name())
    {
        endpoint = PrompterOutputMainChannel::init(&mainEngine);
    }
    // Runs while the messenger and host members still exist. A test may already have disposed this
    // endpoint, so dispose() has to accept being called twice on the same object.
    ~OutputMainChannelTest() override { endpoint->dispose(); }

    // An invalid charIndex leaves the key out of the map altogether. That keeps "no index" apart
    // from index 0: passing 0 sends charIndex 0, while passing nothing sends just id and name.
    Result command(const QString &id, const QString &name, const QVariant &charIndex = QVariant())
    {
        QVariantMap map{{"id", id}, {"name", name}};
        if (charIndex.isValid())
            map.insert("charIndex", charIndex);
        return host.callMain(QStringLiteral("command"), map);
    }
    static bool done(const Result &result) { return result->has_value(); }
    // Returns void because a fatal gtest assertion can't be used in a function that returns a
    // value.
    void waitFor(const Result &result)
    {
        ASSERT_TRUE(waitUntil([&] { return done(result); }));
    }

    // Keep this order. Members are initialised as declared, and the host is built from the
    // engine's name, so the engine must come first; on destruction the endpoint pointer is
    // released before both.
    BinaryMessenger mainEngine;
    OutputTestHost host;
    std::shared_ptr<PrompterOutputMainChannel> endpoint;
};
} // namespace

TEST_F(OutputMainChannelTest, refusalsRunNothingAndAreNotRemembered)
{
    QStringList ran;
    endpoint->setCommandHandler([&](const PrompterOutputCommand &c) {
        ran << c.id + ":" + c.name + ":" + (c.charIndex ? QString::number(*c.charIndex) : "-");
        return readyFuture();
    });
    const QString unsupported =
        "Unsupported command name \"jump\". Expected playPause, rewind, fontIncrease, fontDecrease, closeOutput, "
        "showOutputPicker, chromeAlwaysShow, resetFloatingPosition, mirrorToggle, or manualSync.";
    // One broken check per row. An id of three spaces counts as empty, and a charIndex of 3.0 is
    // refused like 1.5, because a whole-valued double is still not an int. Id "a" is refused four
    // times here, which sets up the resend below: had a refusal been remembered, that later
    // command would be answered without running.
    const struct {
        QVariant arguments;
        QString message;
    } cases[] = {
        {QVariantList{}, "Command arguments must be a map."},
        {QVariantMap{{"id", "   "}, {"name", "rewind"}}, "Command id must be a non-empty string."},
        {QVariantMap{{"id", 5}, {"name", "rewind"}}, "Command id must be a non-empty string."},
        {QVariantMap{{"id", "a"}, {"name", "jump"}}, unsupported},
        {QVariantMap{{"id", "a"}, {"name", "manualSync"}, {"charIndex", 3.0}},
         "Command charIndex must be a non-negative int."},
        {QVariantMap{{"id", "a"}, {"name", "manualSync"}, {"charIndex", -1}},
         "Command charIndex must be a non-negative int."},
        {QVariantMap{{"id", "a"}, {"name", "manualSync"}, {"charIndex", 1.5}},
         "Command charIndex must be a non-negative int."},
    };
    for (const auto &c : cases) {
        const Result result = host.callMain("command", c.arguments);
        waitFor(result);
        ASSERT_TRUE((*result)->isError());
        EXPECT_EQ((*result)->errorCode(), "invalid_arguments");
        EXPECT_EQ((*result)->errorMessage(), c.message);
    }
    // The corrected resend of the refused id runs.
    const Result fixed = command("a", "manualSync", 0);
    const Result noIndex = command("b", "manualSync");
    waitFor(fixed);
    waitFor(noIndex);
    EXPECT_TRUE((*fixed)->isSuccess());
    // Two entries mean that none of the refused calls reached the handler. The "0" and "-" endings
    // show that index 0 is passed on as a real value and a missing index stays unset.
    EXPECT_EQ(ran, (QStringList{"a:manualSync:0", "b:manualSync:-"}));
}

TEST_F(OutputMainChannelTest, oneRunPerIdInArrivalOrder)
{
    QStringList ran;
    Completer<void> gate;
    endpoint->setCommandHandler([&](const PrompterOutputCommand &c) {
        ran << c.id;
        // Only id 1 is held open. Id 2 would finish as soon as it started, so its absence from the
        // list shows that it is waiting behind 1.
        return c.id == "1" ? gate.future() : readyFuture();
    });
    const Result first = command("1", "playPause");
    const Result again = command("1", "playPause");
    const Result second = command("2", "rewind");
    // Three calls are pending but two ids are in flight: the second call for id 1 joined the run
    // already under way.
    ASSERT_TRUE(waitUntil([&] { return ran.size() == 1 && endpoint->inFlightCount() == 2; }));
    // Gives a wrongly started command the chance to show itself. Without this, the checks below
    // could pass merely because its event had not been delivered yet.
    drainEvents();
    EXPECT_FALSE(done(first) || done(again) || done(second));
    gate.complete();
    waitFor(first);
    waitFor(again);
    waitFor(second);
    EXPECT_EQ(ran, (QStringList{"1", "2"}));
    EXPECT_EQ(endpoint->inFlightCount(), 0);

    // A completed id answers at once and runs nothing.
    const Result late = command("1", "playPause");
    waitFor(late);
    EXPECT_TRUE((*late)->isSuccess());
    EXPECT_EQ(ran.size(), 2);
}

TEST_F(OutputMainChannelTest, rememberedIdsAreBoundedTo128)
{
    int runs = 0;
    endpoint->setCommandHandler([&](const PrompterOutputCommand &) {
        ++runs;
        return readyFuture();
    });
    Result last;
    for (int i = 0; i < 129; ++i)
        last = command(QString::number(i), "rewind");
    // The chain is serial, so the reply to the last command comes after the other 128 have run.
    waitFor(last);
    ASSERT_TRUE(waitUntil([&] { return runs == 129; }));
    EXPECT_EQ(endpoint->processedIds().size(), 128);
    // Ids 0 to 128 make 129 commands for 128 places, so the oldest, 0, has dropped out and runs
    // again. Id 128 is still held and is answered without a run, which gives 129 + 1 = 130.
    const Result forgotten = command("0", "rewind");
    const Result remembered = command("128", "rewind");
    waitFor(forgotten);
    waitFor(remembered);
    EXPECT_EQ(runs, 130);
}

TEST_F(OutputMainChannelTest, failingCommandFailsItsCallAndTheChainGoesOn)
{
    QStringList ran;
    endpoint->setCommandHandler([&](const PrompterOutputCommand &c) -> QFuture<void> {
        ran << c.name;
        if (c.name == "playPause")
            return failedFuture(std::make_exception_ptr(SpeechError("Microphone unavailable")));
        return readyFuture();
    });
    const Result play = command("p", "playPause");
    const Result rewind = command("r", "rewind");
    waitFor(play);
    waitFor(rewind);
    ASSERT_TRUE((*play)->isError());
    EXPECT_EQ((*play)->errorMessage(), "Microphone unavailable");
    EXPECT_TRUE((*rewind)->isSuccess());
    EXPECT_EQ(ran, (QStringList{"playPause", "rewind"}));
    // Having run is not enough to be remembered: "p" ran and failed, so it is absent, and just the
    // id that succeeded is kept.
    EXPECT_EQ(endpoint->processedIds(), QStringList{"r"});
}

TEST_F(OutputMainChannelTest, statusRequestsAndUnknownMethods)
{
    QList<QVariantMap> statuses;
    endpoint->setStatusHandler([&](const QVariantMap &map) { statuses.append(map); });
    const Result status = host.callMain("status", QVariantMap{{"mode", "floating"}});
    const Result bad = host.callMain("status", QStringLiteral("floating"));
    // The argument 5 is not checked, unlike the one for "status"; this method succeeds whatever
    // comes with it here.
    const Result request = host.callMain("requestSnapshot", 5);
    const Result unknown = host.callMain("fly");
    for (const Result &r : {status, bad, request, unknown})
        waitFor(r);
    EXPECT_TRUE((*status)->isSuccess());
    ASSERT_TRUE((*bad)->isError());
    EXPECT_EQ((*bad)->errorMessage(), "Expected status arguments to be a map");
    EXPECT_TRUE((*request)->isSuccess());
    EXPECT_TRUE((*unknown)->isNotImplemented());
    // The refused status call left no entry. A snapshot request reaches the same handler as a
    // status map with a single true flag, so the handler has to tell the two kinds apart by that
    // key.
    EXPECT_EQ(statuses, (QList<QVariantMap>{{{"mode", "floating"}}, {{"requestSnapshot", true}}}));
}

TEST_F(OutputMainChannelTest, disposalDropsQueuedCommandsAndOnlyTheRegisteredEndpointLeaves)
{
    int runs = 0;
    Completer<void> gate;
    endpoint->setCommandHandler([&](const PrompterOutputCommand &) {
        ++runs;
        // Both commands would share this one gate, so the first blocks the chain and the second is
        // still queued when the endpoint is disposed.
        return gate.future();
    });
    const Result first = command("1", "playPause");
    const Result queued = command("2", "rewind");
    ASSERT_TRUE(waitUntil([&] { return runs == 1 && endpoint->inFlightCount() == 2; }));
    endpoint->dispose();
    // The running command finishes after disposal. Both callers still get a reply, but the queued
    // command is not run and the finished one is not added to the remembered ids.
    gate.complete();
    waitFor(first);
    waitFor(queued);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(endpoint->processedIds().isEmpty());
    EXPECT_EQ(PrompterOutputMainChannel::registered(&mainEngine), nullptr);
    const Result afterDisposal = command("3", "rewind");
    waitFor(afterDisposal);
    EXPECT_TRUE((*afterDisposal)->isNotImplemented());

    // A newer endpoint owns the channel; disposing an older one leaves it alone.
    endpoint = PrompterOutputMainChannel::init(&mainEngine);
    // A second init() on the same messenger takes over the registration while the older endpoint
    // object is still alive.
    auto newer = PrompterOutputMainChannel::init(&mainEngine);
    endpoint->dispose();
    EXPECT_EQ(PrompterOutputMainChannel::registered(&mainEngine), newer);
    int newerRuns = 0;
    newer->setCommandHandler([&](const PrompterOutputCommand &) {
        ++newerRuns;
        return readyFuture();
    });
    const Result toNewer = command("4", "rewind");
    waitFor(toNewer);
    EXPECT_EQ(newerRuns, 1);
    // The fixture's destructor disposes just the older endpoint, so this one has to be disposed
    // here.
    newer->dispose();
}

TEST_F(OutputMainChannelTest, clientSendsEachMethodAndDecodesReplies)
{
    const PrompterOutputClient client(endpoint);
    // Answers must be in place before the calls go out. None is set for getOutputStatus; the map
    // expected for it below is the one the status decoder returns for a null reply.
    host.answers["listDisplays"] =
        MethodResult::success(QVariantList{QVariantMap{{"id", 7}, {"name", "Studio"}, {"isBuiltIn", false}}});
    host.answers["showExternal"] = MethodResult::error("output_operation_failed", "Display 9 is not connected.");
    const auto displays = client.listOutputDisplays();
    const auto status = client.fetchOutputStatus();
    const auto external = client.showExternalOutput(9);
    QList<QFuture<void>> plain{client.sendLocaleCall(std::nullopt),
                               client.showFloatingOutput(),
                               client.sendDesktopsBehaviorCall(PrompterDesktopsBehavior::allDesktops),
                               client.setOutputBodyPassthrough(true),
                               client.closePrompterOutput(),
                               client.resetOutputFloatingPosition()};
    // Three calls with results plus six without make nine. The wait covers the last future, and
    // the drain after it lets the remaining replies be delivered.
    ASSERT_TRUE(waitUntil([&] { return host.calls.size() == 9 && plain.last().isFinished(); }));
    drainEvents();
    EXPECT_EQ(displays.result(), (QList<PrompterOutputDisplay>{{7, "Studio", false}}));
    EXPECT_EQ(status.result(), (QVariantMap{{"mode", "closed"}, {"preferredMode", "floating"}}));
    EXPECT_EQ(futureError(external), "PlatformException(output_operation_failed, Display 9 is not connected.)");
    QStringList methods;
    for (const MethodCall &call : host.calls)
        methods << call.method;
    // The channel's method names differ from the client's: closePrompterOutput sends
    // "closeOutput", and the desktops call sends "setSpacesBehavior" with "allSpaces" for
    // allDesktops. The indexes used below follow the order of the calls above.
    EXPECT_EQ(methods,
              (QStringList{"listDisplays", "getOutputStatus", "showExternal", "locale", "showFloating",
                           "setSpacesBehavior", "setBodyPassthrough", "closeOutput", "resetFloatingPosition"}));
    EXPECT_FALSE(host.calls[0].arguments.isValid());
    EXPECT_EQ(host.calls[2].arguments, QVariant(QVariantMap{{"screenId", qlonglong(9)}}));
    EXPECT_EQ(host.calls[5].arguments, QVariant(QVariantMap{{"behavior", "allSpaces"}}));
    EXPECT_EQ(host.calls[6].arguments, QVariant(QVariantMap{{"enabled", true}}));
}

TEST_F(OutputMainChannelTest, dispatchAwaitsOnlyTheAwaitedActions)
{
    const PrompterOutputClient client(endpoint);
    QStringList done;
    Completer<void> playing;
    PrompterOutputActions actions;
    actions.playPause = [&] {
        done << "playPause";
        return playing.future();
    };
    actions.rewind = [&] { done << "rewind"; };
    actions.fontIncrease = [&] { done << "fontIncrease"; };
    // An exception thrown by this action is swallowed: the dispatch below still returns a finished
    // future, and no entry is recorded. Compare showOutputPicker, whose failed future is handed
    // back to the caller.
    actions.fontDecrease = [&] { throw SpeechError("ignored"); };
    actions.showOutputPicker = [&] { return failedFuture(std::make_exception_ptr(SpeechError("busy"))); };
    actions.chromeAlwaysShow = [&] { done << "chromeAlwaysShow"; };
    actions.mirrorToggle = [&] { done << "mirrorToggle"; };
    actions.manualSync = [&](qint64 index) { done << "manualSync " + QString::number(index); };
    const auto run = [&](const QString &name, std::optional<qint64> index = std::nullopt) {
        return dispatchOutputCommand(actions, client, {"id", name, index});
    };
    const auto play = run("playPause");
    EXPECT_FALSE(play.isFinished());
    playing.complete();
    for (const QString name : {"rewind", "fontIncrease", "fontDecrease", "chromeAlwaysShow", "mirrorToggle"})
        EXPECT_TRUE(run(name).isFinished()) << name.toStdString();
    // Without an index the dispatch finishes but leaves the action uncalled, which is why the
    // final list holds "manualSync 12" and no other sync entry.
    EXPECT_TRUE(run("manualSync").isFinished());
    run("manualSync", 12);
    EXPECT_EQ(futureError(run("showOutputPicker")), "busy");
    // These two commands have no entry in the actions struct. They go through the client to the
    // host, so their futures need the event loop to finish.
    const auto close = run("closeOutput");
    const auto reset = run("resetFloatingPosition");
    ASSERT_TRUE(waitUntilFinished(close));
    ASSERT_TRUE(waitUntilFinished(reset));
    EXPECT_EQ(done, (QStringList{"playPause", "rewind", "fontIncrease", "chromeAlwaysShow", "mirrorToggle",
                                 "manualSync 12"}));
    EXPECT_EQ(host.callsOf("closeOutput").size(), 1);
    EXPECT_EQ(host.callsOf("resetFloatingPosition").size(), 1);
}

TEST(OutputMainChannelProcessEndpoint, AMessengerAtAReusedAddressGetsAFreshEndpoint)
{
    // Raw storage lets two messengers live one after the other at exactly the same address, which
    // ordinary allocation would not guarantee.
    alignas(BinaryMessenger) unsigned char storage[sizeof(BinaryMessenger)];
    auto *first = new (storage) BinaryMessenger(QStringLiteral("reused-address-1"));
    // Held weakly so that the test doesn't keep the endpoint alive; otherwise the expiry check
    // below could not succeed.
    std::weak_ptr<PrompterOutputMainChannel> old = processPrompterOutputMainChannel(first);
    EXPECT_EQ(processPrompterOutputMainChannel(first), old.lock());
    // Objects made with placement new need an explicit destructor call. Ending the messenger must
    // also drop its endpoint, or a lookup by address would later find the old one.
    first->~BinaryMessenger();
    EXPECT_TRUE(old.expired());

    auto *second = new (storage) BinaryMessenger(QStringLiteral("reused-address-2"));
    const auto fresh = processPrompterOutputMainChannel(second);
    EXPECT_EQ(PrompterOutputMainChannel::registered(second), fresh);
    second->~BinaryMessenger();
}
