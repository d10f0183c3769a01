// Viewport reports, manual scrolls, drags and style changes.
#include "support/LogCapture.h"
#include "support/teleprompter/FollowTestSupport.h"

using namespace followtest;

namespace {

// Picks the "viewport" requests out of the harness's recorded requests, in recorded order, and
// unwraps the map nested under the same key. The order matters because callers index the result
// and cut off its front with mid(). Both callers run drainEvents() first.
QList<QVariantMap> viewportsSent(FollowHarness &h)
{
    QList<QVariantMap> viewports;
    for (const QVariantMap &request : h.workers.requestsOfType(QStringLiteral("viewport")))
        viewports.append(request.value(QStringLiteral("viewport")).toMap());
    return viewports;
}

TEST(ViewportHooksTest, EveryReportIsStampedSentAndLoggedOnChange)
{
    FollowHarness h;
    h.start(englishScript(500));
    auto controller = h.controller();
    LogCapture debug;
    // The same range is reported twice on purpose. Each report takes a new revision and is sent,
    // while the log line is written only when something changes.
    controller->updateViewport(100, 200, ViewportCharRangeSource::rendered, 42.25);
    controller->updateViewport(100, 200, ViewportCharRangeSource::rendered, 42.25);
    drainEvents();
    const QList<QVariantMap> sent = viewportsSent(h);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(readViewportMap(sent[0]).viewportRevision, 1);
    EXPECT_EQ(readViewportMap(sent[1]).viewportRevision, 2);
    EXPECT_EQ(readViewportMap(sent[1]).source, AlignmentViewportSource::rendered);
    // 42.25 lies exactly halfway between two one-decimal values, so the expected 42.3 pins the
    // half being rounded up.
    EXPECT_EQ(debug.count(QStringLiteral("[视窗] 更新可见范围 100-200 source=rendered sample=1 offset=42.3")), 1);
    // Counting the prefix alone also rules out a second log line with other numbers.
    EXPECT_EQ(debug.count(QStringLiteral("[视窗] 更新可见范围")), 1);
    ASSERT_TRUE(controller->currentViewport().has_value());
    EXPECT_EQ(controller->currentViewport()->revision, 2);

    // Observations carry the current viewport.
    controller->ingestObservationForAlignment(observationOf(QStringLiteral("hello"), 1));
    drainEvents();
    ASSERT_EQ(h.workers.observations.size(), 1);
    // The viewport travels inside the observation's own request, so no separate report has to
    // arrive first.
    const AlignmentViewport carried = readViewportMap(h.workers.observations[0].second.value("viewport").toMap());
    EXPECT_EQ(carried.startCharIndex, 100);
    EXPECT_EQ(carried.endCharIndex, 200);
    EXPECT_FALSE(carried.isManualScroll);

    // A range ending before its start is stored empty at its start; a manual scroll then does nothing.
    controller->updateViewport(300, 250, ViewportCharRangeSource::estimated, std::nullopt);
    // 250 is below 300, so the end is raised to the start and the range becomes 300-300.
    EXPECT_EQ(controller->currentViewport()->startCharIndex, 300);
    EXPECT_EQ(controller->currentViewport()->endCharIndex, 300);
    controller->onManualScroll(true);
    EXPECT_FALSE(controller->manualViewportPending());
    // Index 299 lies before the start of 300, so even an empty range can tell that a focus is
    // outside it.
    EXPECT_TRUE(VoiceFollowController::isFocusOutsideViewport(299, *controller->currentViewport()));
}

TEST(ViewportHooksTest, OnlyAReplyForTheLatestManualRevisionEndsTheManualViewport)
{
    FollowHarness h;
    h.start(englishScript(500));
    auto controller = h.controller();
    controller->updateViewport(300, 400, ViewportCharRangeSource::rendered, 10.0);
    // The expected revisions are relative to this value, which is 0 when nothing is pending. The
    // three scrolls below must then produce k+1, k+2 and k+3.
    const qint64 k = controller->viewport().pendingManualInteractionRevision().value_or(0);
    for (int i = 0; i < 3; ++i)
        controller->onManualScroll(true);
    drainEvents();
    EXPECT_TRUE(controller->manualViewportPending());
    EXPECT_TRUE(h.read(manualViewportPendingProvider));
    EXPECT_TRUE(h.read(autoFollowSuspendedProvider));
    QList<qint64> revisions;
    // The first request sent is the plain updateViewport report, so mid(1) leaves the three
    // scrolls. A missing revision reads as -1 and fails the comparison below.
    for (const QVariantMap &viewport : viewportsSent(h).mid(1)) {
        revisions.append(readViewportMap(viewport).manualInteractionRevision.value_or(-1));
        EXPECT_TRUE(readViewportMap(viewport).isManualScroll);
    }
    EXPECT_EQ(revisions, (QList<qint64>{k + 1, k + 2, k + 3}));

    AlignmentActorReply reply = replyOf(1, {310, 320, 360, 500});
    reply.diagnostic = AlignmentDecisionDiagnostic{};
    // This reply answers the second scroll, but the third has since raised the pending revision to
    // k+3. It must not end the manual viewport, or the text would move while the reader is still
    // scrolling.
    reply.diagnostic->manualInteractionRevision = k + 2;
    h.answerNext(reply);
    EXPECT_TRUE(controller->manualViewportPending());
    EXPECT_EQ(h.read(visualFocusProvider), (VisualFocusState{0, 0, 48, 500})); // staged while suspended
    reply = replyOf(2, {330, 340, 380, 500});
    reply.diagnostic = AlignmentDecisionDiagnostic{};
    reply.diagnostic->manualInteractionRevision = k + 3;
    h.answerNext(reply);
    EXPECT_FALSE(controller->manualViewportPending());
    EXPECT_TRUE(h.read(autoFollowSuspendedProvider)); // resumes after 650 ms
    // 649 ms plus 1 ms pins the delay at exactly 650 ms. The focus then shown is the one from the
    // second reply, 330, and the staged 310 never appears.
    h.timers->advanceMs(649);
    EXPECT_TRUE(h.read(autoFollowSuspendedProvider));
    h.timers->advanceMs(1);
    EXPECT_FALSE(h.read(autoFollowSuspendedProvider));
    EXPECT_EQ(h.read(visualFocusProvider), (VisualFocusState{330, 340, 380, 500}));
}

TEST(ViewportHooksTest, AScrollBackToTheReadingPointCancelsTheManualViewport)
{
    FollowHarness h;
    h.start(englishScript(500));
    auto controller = h.controller();
    controller->updateViewport(0, 100, ViewportCharRangeSource::rendered, 0.0);
    // With nothing pending, a scroll that passes false changes nothing. Only true enters the
    // manual viewport.
    controller->onManualScroll(false);
    EXPECT_FALSE(controller->manualViewportPending());
    controller->onManualScroll(true);
    EXPECT_TRUE(controller->manualViewportPending());
    controller->onManualScroll(false);
    EXPECT_FALSE(controller->manualViewportPending());
    // The pending revision goes together with the flag, although no reply has arrived.
    EXPECT_FALSE(controller->viewport().pendingManualInteractionRevision().has_value());
}

TEST(ViewportHooksTest, AStyleChangeKeepsTheFollowOutOfTheManualViewportBriefly)
{
    FollowHarness h;
    h.start(englishScript(500));
    auto controller = h.controller();
    controller->updateViewport(300, 400, ViewportCharRangeSource::rendered, 10.0);
    const int counter = h.read(styleChangeCounterProvider);
    // A style change lays the text out again and can look like a scroll, so scroll reports are
    // ignored for a short while afterwards.
    controller->applyStyleChangeToFollow();
    EXPECT_EQ(h.read(styleChangeCounterProvider), counter + 1);
    // At 400 ms reports are still ignored, and the last part of the test shows them counting at
    // 421 ms.
    h.timers->advanceMs(400);
    controller->onManualScroll(true);
    EXPECT_FALSE(controller->manualViewportPending());
    EXPECT_FALSE(h.read(autoFollowSuspendedProvider));
    // The same measurement during a drag enters the manual viewport.
    controller->setUserDragging(true);
    // A drag can only come from the reader, so it takes precedence over the quiet time that is
    // still running.
    controller->onManualScroll(true);
    EXPECT_TRUE(controller->manualViewportPending());
    // After the window the measurement counts again.
    controller->applyStyleChangeToFollow();
    // A style change also drops a manual viewport already entered and clears the dragging flag.
    // Without that, the scroll at the end would pass because of the drag and not because the time
    // had run out.
    EXPECT_FALSE(controller->manualViewportPending());
    EXPECT_FALSE(h.read(userDraggingProvider));
    h.timers->advanceMs(421);
    controller->onManualScroll(true);
    EXPECT_TRUE(controller->manualViewportPending());
}

} // namespace
