/*
 * Runs a real worker over the test script and checks its answers to posted message maps.
 * WorkerHarness spawns the worker, waits for its startup notice, attaches a reply port and
 * collects what comes back, so startAndAttach has to succeed before a test can expect replies.
 * Tests then post requests with ids of their own, wait for a total number of replies and decode
 * them. Where timing matters, DecisionGate holds the worker inside a decision while the test fills
 * the queue behind it.
 */
#include "ActorTestSupport.h"

#include "alignment/actor/ActorProtocol.h"
#include "language/wire/WireValues.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace actortest;

namespace {

// Holds the worker inside a decision until the test lets it go.
class DecisionGate
{
public:
    // Runs on the worker's side through the beforeDecision hook. It counts the entry, wakes
    // waitEntered and then blocks until release. A second or later entry passes straight through,
    // so just the first decision is held.
    void enter()
    {
        std::unique_lock lock(m_mutex);
        ++m_entered;
        m_changed.notify_all();
        // Waiting gives up the mutex, which lets the test thread get into waitEntered and release.
        // The condition also covers a release that came before the wait.
        m_changed.wait(lock, [this] { return m_released || m_entered > 1; });
    }
    // Blocks the test thread until a decision has begun, and returns at once if one already has.
    // There is no time limit, so an observation that leads to a decision must have been posted
    // first.
    void waitEntered()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_entered > 0; });
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        // Set under the mutex, so the change cannot slip in between the waiter's check and its
        // sleep. The flag is not reset: the gate stays open from here on.
        m_released = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_entered = 0;
    bool m_released = false;
};

// A worker over the test script whose replies and crash notices are collected here.
struct WorkerHarness {
    explicit WorkerHarness(const QVariantList &startup, ActorWorkerOptions options = {})
    {
        worker = spawnAlignmentActorWorker(startup, options);
        // Sorts messages by key: the startup and exit notices set flags, and everything else,
        // error replies included, goes into replies. Indexes into replies therefore count answers
        // alone. The handler captures this, so a harness must not be moved.
        worker->setReplyHandler([this](const QVariantMap &message) {
            if (message.contains(ActorNotice::startupPort))
                started = true;
            else if (message.contains(ActorNotice::exit))
                exited = true;
            else
                replies.append(message);
        });
        worker->setErrorHandler([this](const QString &error) { crash = error; });
    }

    bool startAndAttach()
    {
        // A crash ends the wait too, so a failed startup is reported at once instead of using up
        // the time limit. The second test of started then turns that crash into false.
        if (!waitUntil([this] { return started || !crash.isEmpty(); }) || !started)
            return false;
        // Without this message the worker's replies do not reach the harness; the startup notice
        // comes without it.
        worker->post({{"type", "attach"}, {"replyPort", "reply"}});
        return true;
    }

    void post(QVariantMap message, qint64 requestId)
    {
        // Changes the harness's own copy of the message, and replaces a request id that is already
        // there.
        message.insert("requestId", requestId);
        worker->post(message);
    }

    bool waitReplies(int count)
    {
        // The count is the total since the harness was made, not the number of new replies: a test
        // that waited for 2 and expects four more waits for 6.
        return waitUntil([this, count] { return replies.size() >= count; });
    }

    std::unique_ptr<Worker> worker;
    bool started = false;
    bool exited = false;
    QString crash;
    QList<QVariantMap> replies;
};

// The window is 16000 samples, one second at the test's sample rate. A start of 32000 gives the
// window 32000 to 48000 and 33000 as the second argument, so requests with different starts differ
// in both.
QVariantMap observationMessage(const QString &text, qint64 start)
{
    return observationRequest(observation(text, start, start + 16000), 1000 + start, std::nullopt);
}

} // namespace

TEST(ActorWorkerTest, SessionEpochAndObservationReplies)
{
    const ScriptContent content = scriptContent();
    // The reset below goes to character 120, which has to lie inside the script to be kept as it
    // is.
    ASSERT_GT(content.rawText.size(), 120);
    WorkerHarness harness(startupList(content, ChineseLanguagePack::defaultPack()), frozenBudgetOptions());
    ASSERT_TRUE(harness.startAndAttach());

    harness.post(beginSessionRequest("s1", 2, 3), 0);
    harness.post(observationMessage(QStringLiteral("今天我们讨论人工智能的发展第一部分"), 0), 1);
    // Decided only when nothing newer waits: let it finish first.
    ASSERT_TRUE(harness.waitReplies(2));
    // The epoch moves from 3 to 4 and the position to 120. The next request names position 100000,
    // far past the end of the script.
    harness.post(epochRequest("s1", 2, 4, 120, ResetControlEvent{"manual_jump"}), 2);
    harness.post(epochRequest("s1", 2, 5, 100000, ManualAnchorControlEvent{100000}), 3);
    // A new session may start again from epoch 0, although the session before it had reached 5.
    harness.post(beginSessionRequest("s2", 0, 0), 4);
    harness.post(viewportRequest(viewportAt(0, 40, 1)), 5);
    ASSERT_TRUE(harness.waitReplies(6));

    const qint64 total = content.rawText.size();
    const AlignmentActorReply begun = readActorReply(harness.replies[0]);
    EXPECT_EQ(begun.requestId, 0);
    EXPECT_EQ(begun.focus, (VisualFocusState{0, 0, 0, total}));
    EXPECT_EQ(begun.commitReason, "session_started");
    EXPECT_EQ(begun.publishEligibility, AlignmentPublishEligibility::publishable);
    EXPECT_EQ(begun.observationId, std::nullopt);
    EXPECT_EQ(begun.sessionId, "s1");
    EXPECT_EQ(begun.alignmentEpoch, 3);
    ASSERT_TRUE(begun.diagnostic.has_value());
    EXPECT_EQ(begun.diagnostic->commitReason, QStringLiteral("session_started"));
    EXPECT_TRUE(begun.diagnostic->queueDurationMicros.has_value());

    const AlignmentActorReply decided = readActorReply(harness.replies[1]);
    EXPECT_EQ(decided.requestId, 1);
    EXPECT_FALSE(decided.coalesced);
    ASSERT_TRUE(decided.observationId.has_value());
    EXPECT_GT(decided.ledgerRevision, begun.ledgerRevision);
    EXPECT_TRUE(decided.commitAccepted) << decided.commitReason.toStdString();
    EXPECT_GT(decided.focus.lockedCharIndex, 0);
    ASSERT_TRUE(decided.diagnostic.has_value());
    EXPECT_EQ(decided.diagnostic->commitReason, decided.commitReason);
    EXPECT_TRUE(decided.diagnostic->accountingDurationMicros.has_value());

    // The reset puts the locked, partial and predicted positions all at 120 and leaves the total
    // alone.
    const AlignmentActorReply reset = readActorReply(harness.replies[2]);
    EXPECT_EQ(reset.commitReason, "epoch_started");
    EXPECT_EQ(reset.focus, (VisualFocusState{120, 120, 120, total}));
    EXPECT_EQ(reset.alignmentEpoch, 4);
    // Position 100000 is cut to the script's length, so all four numbers of the focus are equal.
    const AlignmentActorReply clamped = readActorReply(harness.replies[3]);
    EXPECT_EQ(clamped.focus, (VisualFocusState{total, total, total, total}));
    const AlignmentActorReply again = readActorReply(harness.replies[4]);
    EXPECT_EQ(again.focus, (VisualFocusState{0, 0, 0, total}));
    EXPECT_EQ(again.sessionId, "s2");
    EXPECT_EQ(readActorReply(harness.replies[5]).commitReason, "viewport_updated");
}

TEST(ActorWorkerTest, ObservationsQueuedBehindASlowDecisionAreCoalesced)
{
    // Declared before the harness and so destroyed after it: the hook holds a reference to the
    // gate.
    DecisionGate gate;
    ActorWorkerOptions options = frozenBudgetOptions();
    options.beforeDecision = [&gate] { gate.enter(); };
    WorkerHarness harness(startupList(scriptContent(), ChineseLanguagePack::defaultPack()), options);
    ASSERT_TRUE(harness.startAndAttach());
    harness.post(beginSessionRequest("s", 0, 0), 0);
    harness.post(observationMessage(QStringLiteral("今天我们讨论"), 0), 1);
    // The worker must already be deciding request 1 before more is posted. Otherwise the newer
    // observations could be waiting when it is taken up, and it could be coalesced itself.
    gate.waitEntered();
    // Requests 2 and 3 have the newer observation 5 behind them and are to be coalesced. The
    // viewport between 3 and 5 does not save 3.
    harness.post(observationMessage(QStringLiteral("今天我们讨论人工"), 16000), 2);
    harness.post(observationMessage(QStringLiteral("今天我们讨论人工智能"), 32000), 3);
    harness.post(viewportRequest(viewportAt(0, 40, 1)), 4);
    harness.post(observationMessage(QStringLiteral("今天我们讨论人工智能的发展"), 48000), 5);
    harness.post(viewportRequest(viewportAt(0, 40, 2)), 6);
    gate.release();
    ASSERT_TRUE(harness.waitReplies(7));

    QList<AlignmentActorReply> replies;
    for (const QVariantMap &map : harness.replies)
        replies.append(readActorReply(map));
    // Coalesced requests are answered too, each in its place, so the replies keep the order of
    // posting.
    for (int i = 0; i < replies.size(); ++i)
        EXPECT_EQ(replies[i].requestId, i);
    const AlignmentActorReply &first = replies[1];
    EXPECT_FALSE(first.coalesced);
    // A coalesced observation leaves the focus where the last decision put it, but still takes one
    // ledger revision of its own. Its diagnostic names that observation, not the newer one that
    // replaced it.
    for (const int i : {2, 3}) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(replies[i].coalesced);
        EXPECT_EQ(replies[i].commitReason, "coalesced");
        EXPECT_FALSE(replies[i].commitAccepted);
        EXPECT_EQ(replies[i].focus, first.focus);
        EXPECT_EQ(replies[i].ledgerRevision, replies[i - 1].ledgerRevision + 1);
        EXPECT_EQ(replies[i].diagnostic->triggerObservationId, replies[i].observationId);
    }
    // Followed only by a viewport: decided.
    EXPECT_FALSE(replies[5].coalesced);
    EXPECT_NE(replies[5].commitReason, "coalesced");
    // Compared with reply 3 although the viewport reply 4 lies between: a viewport update takes no
    // ledger revision.
    EXPECT_EQ(replies[5].ledgerRevision, replies[3].ledgerRevision + 1);
}

TEST(ActorWorkerTest, FullQueueAnswersOverloadedAndServesTheRest)
{
    DecisionGate gate;
    ActorWorkerOptions options = frozenBudgetOptions();
    options.beforeDecision = [&gate] { gate.enter(); };
    WorkerHarness harness(startupList(scriptContent(), ChineseLanguagePack::defaultPack()), options);
    ASSERT_TRUE(harness.startAndAttach());
    harness.post(beginSessionRequest("s", 0, 0), 0);
    harness.post(observationMessage(QStringLiteral("今天我们讨论"), 0), 1);
    gate.waitEntered();
    // The queue holds 256 messages, the default of startupList, and the one being decided is not
    // counted. Viewports 0 to 255 fill it and the last, with request id 258, is refused.
    for (int i = 0; i < 257; ++i)
        harness.post(viewportRequest(viewportAt(0, 40, i)), 2 + i);
    gate.release();
    // A refused request is answered as well, so 259 replies come: ids 0 to 258.
    ASSERT_TRUE(harness.waitReplies(2 + 257));

    int overloaded = 0;
    QList<qint64> answered;
    // Replies are told apart by type, not by index, so the test does not depend on where the
    // overload error arrives.
    for (const QVariantMap &reply : harness.replies) {
        if (reply["type"] == "error") {
            ++overloaded;
            EXPECT_EQ(reply["error"].toString(), "Alignment cutover actor overloaded.");
            EXPECT_EQ(reply["overloaded"], true);
            EXPECT_EQ(reply["requestId"].toLongLong(), 2 + 256);
        } else {
            answered.append(reply["requestId"].toLongLong());
        }
    }
    EXPECT_EQ(overloaded, 1);
    // The session, the observation and the 256 queued viewports, which are ids 0 to 257 in order.
    ASSERT_EQ(answered.size(), 258);
    for (int i = 0; i < answered.size(); ++i)
        EXPECT_EQ(answered[i], i);
}

TEST(ActorWorkerTest, FailuresBecomeErrorRepliesAndTheWorkerGoesOn)
{
    WorkerHarness harness(startupList(scriptContent(), ChineseLanguagePack::defaultPack()));
    ASSERT_TRUE(harness.startAndAttach());
    QVariantMap badOrigin = observationMessage(QStringLiteral("今天"), 0);
    // toMap returns a copy, so the changed result has to be put back into the message below.
    QVariantMap result = badOrigin["result"].toMap();
    result["observationOrigin"] = "sideways";
    badOrigin["result"] = result;
    QVariantMap badEvent = epochRequest("s", 0, 1, 0, ResetControlEvent{"r"});
    // Just the event is spoiled; the session, revision and epoch of the request stay valid, which
    // matters for the epoch checked at the end.
    badEvent["event"] = QVariantMap{{"kind", "rewind"}};

    harness.post(observationMessage(QStringLiteral("今天"), 0), 0);
    harness.post({{"type", "dance"}}, 1);
    harness.post(beginSessionRequest("s", 1, 0), 2);
    harness.post(badOrigin, 3);
    harness.post(badEvent, 4);
    harness.post(viewportRequest(viewportAt(0, 10, 1)), 5);
    ASSERT_TRUE(harness.waitReplies(6));

    const auto &r = harness.replies;
    EXPECT_EQ(r[0]["type"], "error");
    EXPECT_TRUE(r[0]["error"].toString().contains("beginSession is required before ingest."))
        << r[0]["error"].toString().toStdString();
    EXPECT_EQ(r[1]["type"], "error");
    EXPECT_TRUE(r[1]["error"].toString().contains("Unknown cutover actor command."));
    // No session has begun at this point, so the error carries an empty session id, and a null
    // observation id as no observation was involved.
    EXPECT_EQ(r[1]["sessionId"], "");
    EXPECT_TRUE(r[1]["observationId"].isNull());
    EXPECT_EQ(r[1]["requestId"].toLongLong(), 1);
    // The revision after the session began is the mark against which the refused observation is
    // measured.
    const qint64 revision = readActorReply(r[2]).ledgerRevision;
    EXPECT_EQ(r[3]["type"], "error");
    EXPECT_TRUE(r[3]["observationId"].isNull());
    EXPECT_EQ(r[3]["ledgerRevision"].toLongLong(), revision); // nothing recorded
    EXPECT_EQ(r[4]["type"], "error");
    EXPECT_TRUE(r[4]["error"].toString().contains("Unknown control event."));
    EXPECT_EQ(r[4]["alignmentEpoch"].toLongLong(), 1); // the identity changed before the event was read
    // An ordinary result after four errors shows that the worker is still serving its queue.
    EXPECT_EQ(r[5]["type"], "result");
}

TEST(ActorWorkerTest, ExhaustedBudgetIsPublishedAsBudgetExceeded)
{
    // A clock that moves a second on every reading: every decision runs out of budget.
    FakeClock clock;
    clock.setMonotonicStepPerRead(1'000'000);
    ActorWorkerOptions options;
    options.budgetClock = &clock;
    WorkerHarness harness(startupList(scriptContent(), ChineseLanguagePack::defaultPack()), options);
    ASSERT_TRUE(harness.startAndAttach());
    harness.post(beginSessionRequest("s", 0, 0), 0);
    harness.post(observationMessage(QStringLiteral("今天我们讨论人工智能的发展第一部分"), 0), 1);
    ASSERT_TRUE(harness.waitReplies(2));
    const AlignmentActorReply reply = readActorReply(harness.replies[1]);
    // Running out of budget gives a normal reply, not an error: nothing is committed, the result
    // is not to be published, and the locked position stays at 0.
    EXPECT_EQ(reply.commitReason, "budget_exceeded");
    EXPECT_FALSE(reply.commitAccepted);
    EXPECT_EQ(reply.publishEligibility, AlignmentPublishEligibility::unpublishableTimeout);
    EXPECT_EQ(reply.focus.lockedCharIndex, 0);
}

TEST(ActorWorkerTest, StartupListVariants)
{
    const ScriptContent content = scriptContent();
    // Keeps the first 16 values of the list. The worker has to start without the ones that follow.
    QVariantList shortList = startupList(content, ChineseLanguagePack::defaultPack()).mid(0, 16);
    WorkerHarness withoutRanges(shortList);
    ASSERT_TRUE(withoutRanges.startAndAttach());

    QVariantList badPack = startupList(content, ChineseLanguagePack::defaultPack());
    // Index 4 holds the language pack. An unknown kind stops the worker during startup, so the
    // text comes through the error handler and no startup notice is sent.
    badPack[4] = QVariantMap{{"kind", "fr"}};
    WorkerHarness crashed(badPack);
    ASSERT_TRUE(waitUntil([&] { return !crashed.crash.isEmpty(); }));
    EXPECT_TRUE(crashed.crash.contains("Unknown alignment language pack wire kind: fr"));
    EXPECT_FALSE(crashed.started);

    QVariantList badNumber = startupList(content, ChineseLanguagePack::defaultPack());
    // A number sent as text is not parsed, and ends the startup in the same way.
    badNumber[14] = QStringLiteral("256");
    WorkerHarness crashedToo(badNumber);
    ASSERT_TRUE(waitUntil([&] { return !crashedToo.crash.isEmpty(); }));
    EXPECT_FALSE(crashedToo.started);
}

TEST(ActorWorkerTest, RepliesNeedAnAttachedPortAndCloseEndsTheWorker)
{
    const QVariantList startup = startupList(scriptContent(), ChineseLanguagePack::defaultPack());
    WorkerHarness unattached(startup);
    // Waits for the startup notice but leaves out the attach that startAndAttach would send.
    ASSERT_TRUE(waitUntil([&] { return unattached.started; }));
    unattached.post(beginSessionRequest("s", 0, 0), 0);
    unattached.worker->post({{"type", "close"}});
    // The exit notice arrives without an attached port, as the startup notice does, while the
    // session's answer is dropped.
    ASSERT_TRUE(waitUntil([&] { return unattached.exited; }));
    EXPECT_TRUE(unattached.replies.isEmpty());

    WorkerHarness attached(startup);
    ASSERT_TRUE(attached.startAndAttach());
    attached.post(beginSessionRequest("s", 0, 1), 1);
    attached.worker->post({{"type", "close"}});
    attached.post(beginSessionRequest("s", 0, 2), 2); // after close: never queued
    // Waiting for the exit first means that a reply to the late request would have had time to
    // show up in the count.
    ASSERT_TRUE(waitUntil([&] { return attached.exited; }));
    ASSERT_EQ(attached.replies.size(), 1);
    EXPECT_EQ(attached.replies[0]["requestId"].toLongLong(), 1);
}
