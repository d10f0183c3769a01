/*
 * Checks how the futures of AlignmentActorClient end: with a reply, an error reply, a timeout, a
 * crash or a close. In most tests ClientHarness gives the client a fake worker factory and fake
 * timers, so the test plays the worker by firing the saved events and moves time by hand. The
 * usual path is that a start or an early request creates the worker, reportPort completes the
 * start and releases the waiting requests, and answer completes one of them by its requestId. One
 * test runs the real thread worker instead, and two hold a script compile at a gate on another
 * thread. The last test leaves the client aside and covers provider defaults and the shadow
 * ledger.
 */
#include "ActorTestSupport.h"

#include "alignment/ObservationLedger.h"
#include "alignment/actor/AlignmentActorClient.h"
#include "core/Clock.h"
#include "core/Timers.h"
#include "support/FakeClock.h"
#include "support/FakeTimerScheduler.h"
#include "support/FutureWaiting.h"
#include "support/language/GatedCompilePack.h"

#include <QScopeGuard>
#include <QThread>
#include <gtest/gtest.h>

using namespace actortest;

namespace {

// A worker that only records what it is sent; the test answers in its place.
struct FakeWorkers {
    // The client owns the handle, while the records live in FakeWorkers, so they can still be read
    // after the handle is gone. The raw owner pointer requires FakeWorkers to outlive the handle.
    struct Handle : ActorWorkerHandle {
        FakeWorkers *owner;
        explicit Handle(FakeWorkers *o) : owner(o) {}
        void post(const QVariantMap &message) override { owner->posted.append(message); }
        void terminate() override { ++owner->terminated; }
    };

    ActorWorkerFactory factory()
    {
        // The lambda captures this, so the FakeWorkers object must stay in place for as long as
        // the client may call the factory. The arguments are recorded before the possible throw,
        // so a failed creation is counted too.
        return [this](const QVariantList &startup, const ActorWorkerEvents &e) -> std::unique_ptr<ActorWorkerHandle> {
            ++created;
            startupList = startup;
            events = e;
            if (failCreation)
                throw std::runtime_error("no threads");
            return std::make_unique<Handle>(this);
        };
    }
    // Plays the worker's notice that its port is ready. It needs a worker to have been created,
    // because the factory is what fills events.
    void reportPort() { events.onMessage({{ActorNotice::startupPort, actorStartupPortHandle}}); }
    // Leaves out the attach message, which the client posts ahead of its requests, so index 0 here
    // is the first real request although it is posted[1].
    QList<QVariantMap> requests() const
    {
        QList<QVariantMap> result;
        for (const QVariantMap &m : posted)
            if (m["type"] != "attach")
                result.append(m);
        return result;
    }
    // Goes through encodeActorReply, so the client has to decode the answer as it would one from a
    // real worker. The four focus numbers differ, so a mix-up of fields on the way would show.
    void answer(qint64 requestId, const QString &reason = QStringLiteral("session_started"))
    {
        AlignmentActorReply reply;
        reply.requestId = requestId;
        reply.focus = VisualFocusState{1, 2, 3, 4};
        reply.commitReason = reason;
        reply.publishEligibility = AlignmentPublishEligibility::publishable;
        events.onMessage(encodeActorReply(reply));
    }

    int created = 0;
    int terminated = 0;
    bool failCreation = false;
    QVariantList startupList;
    ActorWorkerEvents events;
    QList<QVariantMap> posted;
};

// A pending future counts as having no value, so a false result alone does not mean failure.
template<typename T>
bool hasValue(const ActorFuture<T> &future)
{
    return future.isFinished() && !futureFailure(future);
}

// Folds the three possible outcomes into one string, so a single comparison also tells a pending
// future or an unexpected value from the expected error. The stored exception has to be rethrown
// because an exception_ptr gives access to its text only through a catch.
template<typename T>
QString failureText(const ActorFuture<T> &future)
{
    if (!future.isFinished())
        return QStringLiteral("<pending>");
    try {
        if (const std::exception_ptr error = futureFailure(future))
            std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("<value>");
}

struct ClientHarness {
    explicit ClientHarness(std::shared_ptr<const AlignmentLanguagePack> pack = std::make_shared<ChineseLanguagePack>(),
                           const ScriptContent &content = scriptContent())
    {
        AlignmentActorClientEnvironment environment;
        environment.timers = &timers;
        environment.clock = &clock;
        environment.workerFactory = workers.factory();
        client = std::make_unique<AlignmentActorClient>(
            content, std::move(pack), AlignmentActorLimits{},
            [this](const AlignmentActorUnavailable &failure) { failures.append(failure.reason()); }, environment);
    }

    // The client is declared last and so destroyed first, while the clock, timers and workers it
    // was given still exist. The clock precedes timers, which takes its address.
    FakeClock clock;
    FakeTimerScheduler timers{&clock};
    FakeWorkers workers;
    QList<AlignmentActorFailureReason> failures;
    std::unique_ptr<AlignmentActorClient> client;
};

} // namespace

TEST(ActorClientTest, EarlyRequestsShareOneStartWithTheRealWorker)
{
    const ScriptContent content = scriptContent();
    int failures = 0;
    AlignmentActorClientEnvironment environment;
    environment.workerFactory = threadActorWorkerFactory(frozenBudgetOptions());
    AlignmentActorClient client(
        content, std::make_shared<ChineseLanguagePack>(), AlignmentActorLimits{},
        [&](const AlignmentActorUnavailable &) { ++failures; }, environment);
    auto first = client.beginActorSession("s", 1, 2);
    auto second = client.sendObservation(observation(QStringLiteral("今天我们讨论人工智能的发展第一部分"), 0, 16000),
                                         500, viewportAt(0, 60, 1));
    // The real worker answers from its own thread, so the test must wait for both replies before
    // reading result().
    ASSERT_TRUE(waitUntil([&] { return first.isFinished() && second.isFinished(); }));
    const AlignmentActorReply begun = first.result();
    const AlignmentActorReply observed = second.result();
    // Ids count from 0 in the order of the calls, even though both requests were made before the
    // worker was up.
    EXPECT_EQ(begun.requestId, 0);
    EXPECT_EQ(begun.focus, (VisualFocusState{0, 0, 0, content.rawText.size()}));
    EXPECT_EQ(begun.commitReason, "session_started");
    ASSERT_TRUE(begun.diagnostic.has_value());
    EXPECT_TRUE(begun.diagnostic->roundTripDurationMicros.has_value());
    EXPECT_EQ(observed.requestId, 1);
    EXPECT_TRUE(observed.commitAccepted) << observed.commitReason.toStdString();
    EXPECT_GT(observed.focus.lockedCharIndex, 0);
    EXPECT_EQ(client.pendingRequestCount(), 0);
    EXPECT_TRUE(hasValue(client.ensureActorStarted()));
    // An orderly close must not reach the failure callback, hence the count of 0 below.
    client.closeActor();
    EXPECT_EQ(failures, 0);
}

TEST(ActorClientTest, StartSharesOneWorkerAndSendsTheStartupList)
{
    ClientHarness h;
    auto start = h.client->ensureActorStarted();
    auto again = h.client->ensureActorStarted();
    // A request made during the start joins it and is held back, so three calls lead to one
    // worker.
    auto request = h.client->beginActorSession("s", 0, 0);
    EXPECT_EQ(h.workers.created, 1);
    // The startup list is positional: adding or moving an entry shifts the indices checked below.
    ASSERT_EQ(h.workers.startupList.size(), 18);
    EXPECT_EQ(h.workers.startupList[4].toMap()["kind"], "zh");
    EXPECT_EQ(h.workers.startupList[9], 24);
    EXPECT_EQ(h.workers.startupList[14], 256);
    EXPECT_EQ(h.workers.startupList[15], 50000);
    EXPECT_FALSE(start.isFinished());
    h.workers.reportPort();
    EXPECT_TRUE(hasValue(start));
    EXPECT_TRUE(hasValue(again));
    // Nothing is posted until the port is reported. Then attach goes first, followed by the
    // request that was waiting.
    ASSERT_EQ(h.workers.posted.size(), 2);
    EXPECT_EQ(h.workers.posted[0]["type"], "attach");
    EXPECT_EQ(h.workers.posted[1]["requestId"], 0);
    h.workers.answer(0);
    EXPECT_EQ(request.result().focus, (VisualFocusState{1, 2, 3, 4}));
}

TEST(ActorClientTest, WorkerThatNeverStartsFailsWithTheStartTimeout)
{
    ClientHarness h;
    auto start = h.client->ensureActorStarted();
    auto request = h.client->sendViewport(AlignmentViewport{});
    // Stops one millisecond short of the start limit of 10000 ms. The next millisecond reaches it
    // and fails both the start and the request waiting on it.
    h.timers.advanceMs(9999);
    EXPECT_FALSE(start.isFinished());
    h.timers.advanceMs(1);
    EXPECT_EQ(failureText(start), "Alignment actor unavailable: startupTimeout");
    EXPECT_EQ(failureText(request), "Alignment actor unavailable: startupTimeout");
    EXPECT_EQ(h.failures, QList{AlignmentActorFailureReason::startupTimeout});
    EXPECT_EQ(h.workers.terminated, 1);
    // The failure is final: a later start gets the same error back instead of a new attempt.
    EXPECT_EQ(failureText(h.client->ensureActorStarted()), "Alignment actor unavailable: startupTimeout");
    h.workers.events.onCrash("late"); // after the failure: ignored
    EXPECT_EQ(h.failures.size(), 1);
}

TEST(ActorClientTest, UnansweredRequestFailsEveryPendingRequestOnce)
{
    ClientHarness h;
    h.client->ensureActorStarted();
    h.workers.reportPort();
    auto a = h.client->beginActorSession("s", 0, 0);
    // The requests are staggered: a (id 0) is sent at 0 ms, b and c (ids 1 and 2) at 5000 ms. Only
    // b is answered.
    h.timers.advanceMs(5000);
    auto b = h.client->sendViewport(AlignmentViewport{});
    auto c = h.client->sendViewport(AlignmentViewport{});
    h.workers.answer(1, "viewport_updated");
    EXPECT_TRUE(hasValue(b));
    h.timers.advanceMs(10000); // a's 15 s are up
    // At 15000 ms c has waited just 10000 ms, yet it fails with a, because one request timeout
    // ends the whole client.
    for (const auto &future : {a, c})
        EXPECT_EQ(failureText(future), "Alignment actor unavailable: requestTimeout");
    EXPECT_EQ(h.failures, QList{AlignmentActorFailureReason::requestTimeout});
    EXPECT_EQ(h.client->pendingRequestCount(), 0);
    // No timer may survive the failure. The further 20000 ms go past the point where c's own 15
    // seconds would have ended, and must not bring a second report.
    EXPECT_EQ(h.timers.activeTimerCount(), 0);
    h.timers.advanceMs(20000);
    EXPECT_EQ(h.failures.size(), 1);
    h.workers.answer(2); // late reply: dropped
    EXPECT_EQ(failureText(h.client->sendViewport(AlignmentViewport{})), "Alignment actor unavailable: requestTimeout");
}

TEST(ActorClientTest, PendingLimitAndErrorReplies)
{
    ClientHarness h;
    h.client->ensureActorStarted();
    h.workers.reportPort();
    QList<ActorFuture<AlignmentActorReply>> pending;
    // Fills the limit with ids 0 to 255, all unanswered. The next request is refused at once,
    // without being posted and without disturbing those already pending.
    for (int i = 0; i < 256; ++i)
        pending.append(h.client->sendViewport(viewportAt(0, 1, i)));
    auto refused = h.client->sendViewport(AlignmentViewport{});
    EXPECT_EQ(failureText(refused), "AlignmentActor queue exceeded 256 events.");
    EXPECT_EQ(h.client->pendingRequestCount(), 256);
    EXPECT_EQ(h.workers.requests().size(), 256);

    h.workers.events.onMessage(overloadedReply(0));
    // The overloaded flag wins over the error text: "nope" is replaced by the queue message.
    h.workers.events.onMessage({{"type", "error"}, {"requestId", 1}, {"error", "nope"}, {"overloaded", true}});
    // Without an error text the client falls back to a general message.
    h.workers.events.onMessage({{"type", "error"}, {"requestId", 2}});
    // The id arrives as a floating-point number and must still find request 3.
    h.workers.events.onMessage({{"type", "error"}, {"requestId", 3.0}, {"error", "StateError: broken"}});
    EXPECT_EQ(failureText(pending[0]), "AlignmentActor queue exceeded 256 events.");
    EXPECT_EQ(failureText(pending[1]), "AlignmentActor queue exceeded 256 events.");
    EXPECT_EQ(failureText(pending[2]), "Actor command failed.");
    EXPECT_EQ(failureText(pending[3]), "StateError: broken");
    EXPECT_FALSE(pending[4].isFinished());
    // An error reply fails its own request and nothing else: the client stays in service, and 256
    // - 4 = 252 requests remain pending.
    EXPECT_TRUE(h.failures.isEmpty());
    EXPECT_EQ(h.client->pendingRequestCount(), 252);
}

TEST(ActorClientTest, CloseFailsWhatWaitsAndNeverReportsAFailure)
{
    ClientHarness h;
    auto start = h.client->ensureActorStarted();
    auto request = h.client->beginActorSession("s", 0, 0);
    h.client->closeActor();
    // Closing twice must do no more than closing once: the worker is terminated a single time.
    h.client->closeActor();
    // The wording tells the two situations apart: "actor closed" for futures that were waiting at
    // the close, "actor is closed" for calls made afterwards.
    EXPECT_EQ(failureText(start), "Alignment cutover actor closed.");
    EXPECT_EQ(failureText(request), "Alignment cutover actor closed.");
    EXPECT_EQ(failureText(h.client->ensureActorStarted()), "Alignment cutover actor is closed.");
    EXPECT_EQ(failureText(h.client->sendViewport(AlignmentViewport{})), "Alignment cutover actor is closed.");
    // A late port, a late crash and expired time limits must all leave a closed client unmoved.
    h.workers.reportPort();
    h.workers.events.onCrash("late");
    h.timers.advanceMs(60000);
    EXPECT_TRUE(h.failures.isEmpty());
    EXPECT_EQ(h.workers.terminated, 1);
}

TEST(ActorClientTest, CrashExitAndCreationFailures)
{
    struct Case {
        const char *name;
        std::function<void(FakeWorkers &)> fault;
        bool failCreation;
        QString text;
    };
    // The callers see the kind of failure, not its detail: the crash message about the pack does
    // not appear in the expected text. In the creation case the factory itself throws during
    // ensureActorStarted, so its fault does nothing.
    const Case cases[] = {
        {"crash while building",
         [](FakeWorkers &w) { w.events.onCrash("Unknown alignment language pack wire kind: fr"); }, false,
         "Alignment actor unavailable: crashed"},
        {"exit",
         [](FakeWorkers &w) {
             w.events.onMessage({{ActorNotice::exit, true}});
         },
         false, "Alignment actor unavailable: exited"},
        {"creation", [](FakeWorkers &) {}, true, "Alignment actor unavailable: startupFailed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A failed client does not recover, so each case needs a new harness.
        ClientHarness h;
        h.workers.failCreation = c.failCreation;
        auto start = h.client->ensureActorStarted();
        c.fault(h.workers);
        EXPECT_EQ(failureText(start), c.text);
        EXPECT_EQ(h.failures.size(), 1);
        // A second event from a worker that has already failed must not be reported again. The
        // creation case has no worker that could send one.
        if (!c.failCreation) {
            h.workers.events.onCrash("again");
            EXPECT_EQ(h.failures.size(), 1);
        }
    }
}

TEST(ActorClientTest, RefusedScriptsAndEventsSendNothing)
{
    // Differs from the Chinese pack in supportsUnits alone, so the refusal can come from nowhere
    // else. It must happen before a worker is created.
    class RefusingPack : public ChineseLanguagePack
    {
    public:
        bool supportsUnits(const QList<ScriptUnit> &) const override { return false; }
    };
    ClientHarness refused(std::make_shared<RefusingPack>());
    EXPECT_EQ(failureText(refused.client->ensureActorStarted()),
              "Alignment language pack cannot safely cut over this script.");
    EXPECT_EQ(refused.workers.created, 0);

    ClientHarness h;
    h.client->ensureActorStarted();
    h.workers.reportPort();
    // The refusal comes before an id is used up: the manual anchor sent next still gets requestId
    // 0.
    auto reload = h.client->sendEpochControl("s", 0, 1, 0, ReloadControlEvent{});
    EXPECT_EQ(failureText(reload), "Only control events cross cutover transport.");
    EXPECT_TRUE(h.workers.requests().isEmpty());
    h.client->sendEpochControl("s", 0, 1, 7, ManualAnchorControlEvent{7});
    ASSERT_EQ(h.workers.requests().size(), 1);
    EXPECT_EQ(h.workers.requests()[0]["requestId"], 0);
    EXPECT_EQ(h.workers.requests()[0]["event"].toMap(), (QVariantMap{{"kind", "manualAnchor"}, {"charIndex", 7}}));
}

TEST(ActorClientTest, PreparingCompilesOffThisThreadAndAStartWaitsForIt)
{
    const auto gate = std::make_shared<CompileGate>();
    // A failed ASSERT returns from the test early. The guard then still opens the gate, so the
    // compile thread is not left blocked. It holds its own share of the gate.
    const auto opener = qScopeGuard([gate] { gate->open(); });
    const ScriptContent content =
        textPreprocessorProvider().preprocessScriptText(QStringLiteral("编译线程上的文稿。")).content;
    ClientHarness h(std::make_shared<GatedCompilePack>(gate), content);
    const auto prepared = h.client->prepareScript();
    // The second call joins the running compile: the gate is entered once, and both futures finish
    // with it.
    const auto again = h.client->prepareScript();
    const auto start = h.client->ensureActorStarted();
    // Once the compile has reached the gate it stays there, so the checks that follow see a steady
    // "not compiled yet" state, not a race.
    ASSERT_TRUE(waitUntil([&] { return gate->entered() == 1; }));
    EXPECT_NE(gate->compileThread(), QThread::currentThread());
    EXPECT_FALSE(h.client->isScriptCompiled());
    EXPECT_EQ(h.workers.created, 0); // the start waits for the compile

    gate->open();
    ASSERT_TRUE(waitUntil([&] { return prepared.isFinished(); }));
    EXPECT_TRUE(hasValue(prepared));
    EXPECT_TRUE(hasValue(again));
    EXPECT_EQ(gate->entered(), 1);
    EXPECT_TRUE(h.client->isScriptCompiled());
    EXPECT_FALSE(h.client->compiledScript().units.isEmpty());
    // The start went on once the compile was back, up to the test pack, which has no wire form.
    EXPECT_EQ(failureText(start), "Alignment cutover isolate does not have a wire codec for GatedCompilePack.");
}

TEST(ActorClientTest, AClientClosedOrGoneDuringTheCompileDropsIt)
{
    // Both rounds end the client while the compile is still held at the gate, once by closing it
    // and once by destroying it.
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "closed");
        const auto gate = std::make_shared<CompileGate>();
        const auto opener = qScopeGuard([gate] { gate->open(); });
        const ScriptContent content = textPreprocessorProvider()
                                          .preprocessScriptText(destroy ? QStringLiteral("编译时客户端销毁。")
                                                                        : QStringLiteral("编译时客户端关闭。"))
                                          .content;
        ClientHarness h(std::make_shared<GatedCompilePack>(gate), content);
        const auto prepared = h.client->prepareScript();
        const auto start = h.client->ensureActorStarted();
        ASSERT_TRUE(waitUntil([&] { return gate->entered() == 1; }));
        if (destroy) {
            // The compile outlives the client here, so its completion must not touch the client,
            // and both futures must still finish.
            h.client.reset();
        } else {
            h.client->closeActor();
            EXPECT_EQ(failureText(start), "Alignment cutover actor closed."); // at once, not after the compile
        }
        gate->open();
        ASSERT_TRUE(waitUntil([&] { return prepared.isFinished(); }));
        // Lets callbacks that are already queued run first. Without this, the checks that no
        // worker was created and no failure reported could pass too early.
        drainEvents();
        EXPECT_EQ(h.workers.created, 0);
        EXPECT_TRUE(start.isFinished());
        // After the destroyed round h.client is null, so the client may be asked about its state
        // in the closed round only.
        if (!destroy) {
            EXPECT_EQ(failureText(prepared), "Alignment cutover actor closed.");
            EXPECT_FALSE(h.client->isScriptCompiled());
        }
        EXPECT_TRUE(h.failures.isEmpty());
    }
}

TEST(ActorClientTest, ProvidersAndShadowLedger)
{
    ProviderContainer container;
    // Read from a container without overrides, so these are the default values.
    EXPECT_EQ(container.read(alignmentComputeBudgetProvider), 50000);
    EXPECT_EQ(container.read(alignmentActorHealthProvider), AlignmentActorHealth::idle);

    ObservationLedger ledger;
    // The 3 becomes the number in the session id, and the last field is the alignment epoch, as
    // the second call shows by changing it from 2 to 3.
    beginShadowLedgerSession(ShadowLedgerIdentity{&ledger, 3, 1, 2});
    EXPECT_EQ(ledger.sessionId(), QStringLiteral("teleprompter-session-3"));
    ledger.ingestObservation(observation(QStringLiteral("今天"), 0, 16000), 10);
    const qint64 revision = ledger.ledgerRevision();
    // Same session, new epoch: the reset must carry the revision on past its earlier value, not
    // restart it, so the value saved above has to be exceeded.
    beginShadowLedgerSession(ShadowLedgerIdentity{&ledger, 3, 1, 3}, ResetControlEvent{"actor_failure"});
    EXPECT_EQ(ledger.alignmentEpoch(), 3);
    EXPECT_GT(ledger.ledgerRevision(), revision);
    beginShadowLedgerSession(ShadowLedgerIdentity{nullptr, 4, 0, 0}); // no ledger: nothing

    // Disposing empties the entries and the evidence but leaves the session id as it was.
    disposeObservationLedger(ledger);
    EXPECT_FALSE(ledger.lastEntry().has_value());
    EXPECT_TRUE(ledger.evidenceMap().isEmpty());
    EXPECT_EQ(ledger.sessionId(), QStringLiteral("teleprompter-session-3"));
}
