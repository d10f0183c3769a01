/*
 * Runs a voice-follow controller on fake time and lets a test play the alignment worker behind it.
 * An observation passes through the controller to the scripted worker's receive() and waits there
 * until the test answers it, while session and control requests get an automatic reply unless that
 * is switched off. Replies are queued on the event loop rather than delivered inside the call, so
 * events must be drained after sending and again after answering. FollowHarness ties this together
 * and drops its container before the members that the providers point into.
 */
#pragma once
// A provider container with a voice-follow controller on fake time, and alignment
// actor workers that are either real threads or scripted by the test.
#include "alignment/actor/ActorProtocol.h"
#include "alignment/actor/ActorWorker.h"
#include "core/AsyncSupport.h"
#include "core/Log.h"
#include "core/SharedPreferencesProvider.h"
#include "speech/session/RecognizerProviders.h"
#include "speech/session/SpeechProvider.h"
#include "support/FakeClock.h"
#include "support/FakeTimerScheduler.h"
#include "support/FutureWaiting.h"
#include "support/TestWait.h"
#include "teleprompter/follow/VoiceFollowController.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace followtest {

// Gets the exception by letting checkFinished throw and catching it, which keeps the original type
// for a test to rethrow and examine. Null means that nothing was thrown.
template<class T>
std::exception_ptr futureException(QFuture<T> future)
{
    try {
        async_detail::checkFinished(future);
        return nullptr;
    } catch (...) {
        return std::current_exception();
    }
}

inline void post(std::function<void()> work)
{
    // Queued even when called on the application's own thread, so the work runs after the caller
    // has returned. It needs a living QCoreApplication and a turn of its event loop.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

// Workers that record their requests. Session and control requests are answered on the
// next turn of the event loop; observations wait for the test.
struct ScriptedActorWorkers {
    struct Worker {
        ActorWorkerEvents events;
        QList<QVariantMap> requests; // without "attach"
        // This and the next two fields come from the latest beginSession or epoch request and are
        // stamped on replies by identityReply().
        QString sessionId;
        qint64 scriptRevision = 0;
        qint64 alignmentEpoch = 0;
        // Terminated workers stay in the list, so the indexes held by handles and queued replies
        // remain valid. Their queued replies are dropped.
        bool terminated = false;
    };
    struct Handle : ActorWorkerHandle {
        ScriptedActorWorkers *owner;
        // An index rather than a pointer, because the list may move its elements when another
        // worker is added.
        int index;
        Handle(ScriptedActorWorkers *o, int i) : owner(o), index(i) {}
        void post(const QVariantMap &message) override { owner->receive(index, message); }
        void terminate() override { owner->workers[index].terminated = true; }
    };

    QList<Worker> workers;
    // When false, a new worker never announces its port, which lets a test hold start-up at that
    // point.
    bool reportPort = true;
    // When false, session and control requests are still recorded but get no reply.
    bool answerControls = true;
    // Goes into the focus of automatic replies. FollowHarness::load() sets it after a successful
    // load, so replies made before that carry the earlier value.
    qint64 totalChars = 0;
    qint64 nextLedgerRevision = 1;
    // Observation requests not answered yet: (worker, request).
    QList<std::pair<int, QVariantMap>> observations;

    ActorWorkerFactory factory()
    {
        return [this](const QVariantList &, const ActorWorkerEvents &events) -> std::unique_ptr<ActorWorkerHandle> {
            workers.append(Worker{events, {}, {}, 0, 0, false});
            const int index = int(workers.size()) - 1;
            if (reportPort) {
                // Queued so that the factory has returned the handle before the port message
                // arrives. The terminated flag is read when the message is due, since the worker
                // may be stopped in between.
                followtest::post([this, index] {
                    if (!workers[index].terminated)
                        workers[index].events.onMessage({{ActorNotice::startupPort, actorStartupPortHandle}});
                });
            }
            return std::make_unique<Handle>(this, index);
        };
    }

    void receive(int index, const QVariantMap &message)
    {
        const QString type = message.value(ActorMessage::type).toString();
        if (type == ActorMessage::attach)
            return;
        Worker &worker = workers[index];
        worker.requests.append(message);
        // The identity is stored before the reply is built below, so the reply to a request for
        // epoch 3 already carries epoch 3.
        if (type == ActorMessage::beginSession || type == ActorMessage::epoch) {
            worker.sessionId = message.value(QStringLiteral("sessionId")).toString();
            worker.scriptRevision = message.value(QStringLiteral("scriptRevision")).toLongLong();
            worker.alignmentEpoch = message.value(QStringLiteral("alignmentEpoch")).toLongLong();
        }
        // Comes before the answerControls check, so observations are queued for the test whatever
        // that flag says.
        if (type == ActorMessage::observation) {
            observations.append({index, message});
            return;
        }
        if (!answerControls)
            return;
        AlignmentActorReply reply = identityReply(index);
        // A request without a charIndex yields 0, which puts the focus at the start of the script.
        const qint64 at = message.value(QStringLiteral("charIndex")).toLongLong();
        reply.focus = VisualFocusState{at, at, at, totalChars};
        reply.commitReason =
            type == ActorMessage::viewport ? QStringLiteral("viewport_updated") : QStringLiteral("epoch_started");
        answer(index, message, reply);
    }

    // A publishable reply carrying the worker's current identity.
    AlignmentActorReply identityReply(int index)
    {
        AlignmentActorReply reply;
        reply.sessionId = workers[index].sessionId;
        reply.scriptRevision = workers[index].scriptRevision;
        reply.alignmentEpoch = workers[index].alignmentEpoch;
        reply.publishEligibility = AlignmentPublishEligibility::publishable;
        // Each call uses up a revision, so replies built one after another carry 1, 2, 3.
        reply.ledgerRevision = nextLedgerRevision++;
        return reply;
    }

    void answer(int index, const QVariantMap &request, AlignmentActorReply reply)
    {
        reply.requestId = request.value(ActorMessage::requestId).toLongLong();
        // Encoded now and delivered later: the queued message is fixed at this point, whatever
        // happens to the worker's identity before it arrives.
        const QVariantMap encoded = encodeActorReply(reply);
        followtest::post([this, index, encoded] {
            if (!workers[index].terminated)
                workers[index].events.onMessage(encoded);
        });
    }

    // Answers the oldest waiting observation with reply (identity filled in when empty).
    void answerObservation(AlignmentActorReply reply)
    {
        // A failed assertion returns from this function only; the calling test continues unless it
        // checks for a fatal failure.
        ASSERT_FALSE(observations.isEmpty());
        const auto [index, request] = observations.takeFirst();
        // The session id alone decides. A reply that brings its own keeps its own script revision
        // and epoch too, which is how a test sends an outdated one. Otherwise the identity is that
        // of the worker now, not when the observation was sent.
        if (reply.sessionId.isEmpty()) {
            // Also advances nextLedgerRevision, although the caller's ledger revision is kept.
            // After an automatic reply with revision 1, this takes 2 and the next automatic reply
            // gets 3.
            const AlignmentActorReply identity = identityReply(index);
            reply.sessionId = identity.sessionId;
            reply.scriptRevision = identity.scriptRevision;
            reply.alignmentEpoch = identity.alignmentEpoch;
        }
        answer(index, request, reply);
    }

    // Calls back at once instead of through the event loop, and does so for a terminated worker
    // too. It does not set the terminated flag.
    void crash(int index) { workers[index].events.onCrash(QStringLiteral("worker crashed")); }
    QList<QVariantMap> requestsOfType(const QString &type) const
    {
        // Grouped by worker and in order of arrival within each, so with two workers the result is
        // not in overall time order.
        QList<QVariantMap> found;
        for (const Worker &worker : workers)
            for (const QVariantMap &request : worker.requests)
                if (request.value(ActorMessage::type) == type)
                    found.append(request);
        return found;
    }
};

// A recognition result with a sequence number and a window end (both set).
inline SpeechObservation observationOf(const QString &text, qint64 sequence, qint64 windowEnd = 16000)
{
    SpeechObservation o;
    o.text = text;
    o.source = SpeechResultSource::sherpa;
    o.observationOrigin = SpeechObservationOrigin::active;
    o.sampleRateHz = 16000;
    // One second of audio at 16000 Hz, cut off at zero: windowEnd 32000 gives 16000 to 32000, and
    // 8000 gives 0 to 8000.
    o.audioWindowStartSample = std::max<qint64>(0, windowEnd - 16000);
    o.audioWindowEndSample = windowEnd;
    o.speechActive = true;
    o.hasSpeechActivitySignal = true;
    o.observationSequence = sequence;
    o.streamId = 1;
    // Timestamps follow the sequence number, one millisecond apart, so sequence 5 is 3 ms later
    // than sequence 2.
    o.timestamp = LocalTimestamp::fromMicrosSinceEpoch(1'765'000'000'000'000 + sequence * 1000);
    return o;
}

struct FollowHarnessOptions {
    bool realWorkers = false;
    QString speechLanguage = QStringLiteral("en-US");
    // When empty, no override is added and the container's usual chooser applies.
    std::optional<ScriptLanguagePackChooser> chooser;
    qint64 monotonicStartMicros = 1'000'000;
    // Added after the harness's own.
    std::vector<ProviderOverride> extraOverrides;
};

class FollowHarness
{
public:
    explicit FollowHarness(FollowHarnessOptions options = {})
        : clock(std::make_shared<FakeClock>(QDateTime(QDate(2025, 1, 1), QTime(12, 0)), options.monotonicStartMicros))
    {
        auto store = std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("prefs.json")));
        AlignmentActorClientEnvironment environment;
        environment.timers = timers.get();
        environment.clock = clock.get();
        // With real workers the scripted list stays empty, so observeAndAnswer() and answerNext()
        // cannot be used: there is no observation to answer.
        if (!options.realWorkers)
            environment.workerFactory = workers.factory();
        std::vector<ProviderOverride> overrides{
            sharedPreferencesProvider.overrideWithValue(store),
            speechClockProvider.overrideWithValue(clock),
            speechTimerSchedulerProvider.overrideWithValue(timers),
            effectiveSpeechLanguageProvider.overrideWithValue(options.speechLanguage),
            alignmentActorEnvironmentProvider.overrideWithValue(environment),
        };
        if (options.chooser)
            overrides.push_back(scriptLanguagePackProvider.overrideWithValue(*options.chooser));
        overrides.insert(overrides.end(), options.extraOverrides.begin(), options.extraOverrides.end());
        container = std::make_unique<ProviderContainer>(overrides);
    }
    ~FollowHarness()
    {
        container.reset();
        // Queued replies hold the address of workers. Draining here lets them run while that
        // member still exists.
        drainEvents();
    }

    std::shared_ptr<VoiceFollowController> controller() { return container->read(voiceFollowControllerProvider); }
    template<class P>
    typename P::ValueType read(const P &provider)
    {
        return container->read(provider);
    }

    // The error text of a load, empty on success.
    QString load(const QString &text)
    {
        const QFuture<void> loaded = controller()->loadScriptForAlignment(text);
        EXPECT_TRUE(waitUntil([&] { return loaded.isFinished(); }));
        const QString error = futureError(loaded);
        // Only a successful load updates the length, so after a failure the scripted workers go on
        // reporting the previous script's.
        if (error.isEmpty())
            workers.totalChars = read(preparedScriptProvider)->rawText.size();
        drainEvents();
        return error;
    }
    // Sends one observation through the controller and answers it with reply.
    void observeAndAnswer(const SpeechObservation &observation, const AlignmentActorReply &reply)
    {
        controller()->ingestObservationForAlignment(observation);
        // Lets the observation travel to the scripted worker; if the controller sends none, the
        // answer below fails the test. The second drain delivers the reply.
        drainEvents();
        workers.answerObservation(reply);
        drainEvents();
    }
    // Not reset by start(), so sequence numbers go on rising across sessions of one harness.
    int nextSequence = 1;
    void answerNext(const AlignmentActorReply &reply)
    {
        const int sequence = nextSequence++;
        // Windows adjoin: sequence 1 covers samples 0 to 16000 and sequence 2 covers 16000 to
        // 32000.
        observeAndAnswer(observationOf(QStringLiteral("hello world"), sequence, 16000 * sequence), reply);
    }

    // A new prompting session with the script loaded.
    void start(const QString &text)
    {
        controller()->resetAlignmentSession();
        ASSERT_EQ(load(text), QString());
    }

    QTemporaryDir dir;
    std::shared_ptr<FakeClock> clock;
    // Initialised from clock.get(), so clock must stay declared above it.
    std::shared_ptr<FakeTimerScheduler> timers = std::make_shared<FakeTimerScheduler>(clock.get());
    ScriptedActorWorkers workers;
    std::unique_ptr<ProviderContainer> container;
};

// A reply of the current identity (filled in by the scripted worker) with this focus.
inline AlignmentActorReply replyOf(qint64 ledgerRevision, VisualFocusState focus, bool accepted = true,
                                   const QString &reason = QStringLiteral("tracking_accept"))
{
    AlignmentActorReply reply;
    // This number survives answerObservation(), which fills in only the identity, so the caller
    // controls whether revisions rise, repeat or fall.
    reply.ledgerRevision = ledgerRevision;
    reply.focus = focus;
    reply.commitAccepted = accepted;
    reply.commitReason = reason;
    reply.publishEligibility = AlignmentPublishEligibility::publishable;
    return reply;
}

struct DeveloperLogCapture {
    QList<DeveloperLogLine> lines;
    // The listener holds this object's address and appends to lines, so lines is declared first
    // and the object must not be copied or moved while registered.
    int id = addDeveloperLogListener([this](const DeveloperLogLine &line) { lines.append(line); });
    ~DeveloperLogCapture() { removeDeveloperLogListener(id); }
};

// An English script of exactly n characters: words separated by single spaces.
inline QString englishScript(int n)
{
    static const QStringList words{QStringLiteral("hello"), QStringLiteral("world"), QStringLiteral("this"),
                                   QStringLiteral("is"),    QStringLiteral("a"),     QStringLiteral("reading"),
                                   QStringLiteral("test")};
    QString text;
    for (int i = 0; text.size() < n; ++i)
        text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + words[i % words.size()];
    // May cut a word, and a space left at the end becomes an x so that the length stays n. For 12,
    // "hello world this" is cut to "hello world " and becomes "hello worldx".
    text.truncate(n);
    while (text.endsWith(QLatin1Char(' ')))
        text[text.size() - 1] = QLatin1Char('x');
    return text;
}

} // namespace followtest
