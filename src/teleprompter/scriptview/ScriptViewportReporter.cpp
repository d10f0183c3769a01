/*
 * Measures which characters the reading area shows and passes the range to voice follow. Layout
 * passes and plain requests are measured after a frame. User scrolling goes through a restartable
 * timer that waits out a fling, then ends either in an immediate manual report or in an ordinary
 * after-frame one. Both paths drop an empty range and remember the last reported start.
 */
#include "teleprompter/scriptview/ScriptViewportReporter.h"

#include "core/Log.h"
#include "teleprompter/follow/FollowLogText.h"
#include "teleprompter/follow/FollowProviders.h"
#include "teleprompter/follow/VoiceFollowController.h"

#include <QElapsedTimer>

ScriptViewportReporter::ScriptViewportReporter(ProviderContainer &container, const ScriptViewLayout &layout,
                                               const ScriptScrollPosition &position,
                                               ScriptViewFollowScroll &followScroll, Services services,
                                               std::function<void()> userScrollSettled)
    : m_container(container), m_layout(layout), m_position(position), m_followScroll(followScroll),
      m_services(std::move(services)), m_userScrollSettled(std::move(userScrollSettled)),
      m_afterFrame(m_services.frames)
{
}

void ScriptViewportReporter::dispose()
{
    // After-frame callbacks and the timer's handler test this flag and return early.
    m_disposed = true;
    m_deferredTimer.reset();
}

std::shared_ptr<VoiceFollowController> ScriptViewportReporter::voiceFollow() const
{
    // Null once the container or the controller has gone, so callers test the result before use.
    return m_container.get() ? m_services.voiceFollow.lock() : nullptr;
}

void ScriptViewportReporter::afterLayoutPass()
{
    // A negative start means nothing has been reported, so each pass asks again until a
    // measurement succeeds, even if the layout key stays the same.
    if (m_lastMeasuredLayoutKey != m_layout.layoutKey() || m_lastReportedStart < 0) {
        m_lastMeasuredLayoutKey = m_layout.layoutKey();
        scheduleReport();
    }
}

void ScriptViewportReporter::scheduleReport()
{
    m_afterFrame.add([this] { reportAfterFrame(); });
}

void ScriptViewportReporter::scheduleDeferredReport()
{
    // Each call restarts the wait, so a run of calls gives one report, deferredReportMs after the
    // last.
    m_deferredTimer.reset();
    // The timer is this part's own: it cannot fire once the part has gone.
    m_deferredTimer = m_services.timers->singleShot(deferredReportMs, [this] { onDeferredReport(); });
}

void ScriptViewportReporter::onDeferredReport()
{
    if (m_disposed || !m_container.get())
        return;
    // While the fling runs, the wait starts over and the scroll does not count as settled.
    if (m_position.isFlingActive()) {
        scheduleDeferredReport();
        return;
    }
    finishUserScroll();
}

void ScriptViewportReporter::finishUserScroll()
{
    // Dropping the timer keeps a pending deferred report from finishing the same scroll twice when
    // this is called directly.
    m_deferredTimer.reset();
    if (m_userScrollSettled)
        m_userScrollSettled();
    // The flag is cleared before reporting, so one user scroll yields at most one manual report,
    // even if its range turns out empty.
    if (m_userScrolled) {
        m_userScrolled = false;
        reportManualViewport();
    } else {
        scheduleReport();
    }
}

void ScriptViewportReporter::reportManualViewport()
{
    const std::optional<ViewportCharRange> range = m_layout.measureViewportRange();
    ProviderContainer *container = m_container.get();
    if (!container || !range || range->startCharIndex >= range->endCharIndex)
        return;
    // Decides whether the reader has scrolled away from the spoken text, by testing the end of the
    // focus's partial text against the range just measured.
    const bool outside =
        VoiceFollowController::isFocusOutsideViewport(container->read(visualFocusProvider).partialEndIndex, *range);
    if (const std::shared_ptr<VoiceFollowController> follow = voiceFollow()) {
        // The new range goes in before the manual scroll is announced, so voice follow already has
        // it when told whether the focus is outside.
        follow->updateViewport(range->startCharIndex, range->endCharIndex, range->source, m_position.pixels());
        follow->onManualScroll(outside);
    }
    m_lastReportedStart = range->startCharIndex;
    // With the focus still in view the reader has not left the text, so the cooldown on following
    // is lifted at once.
    if (!outside)
        m_followScroll.clearManualScrollCooldown();
}

void ScriptViewportReporter::reportAfterFrame()
{
    QElapsedTimer timer;
    timer.start();
    // Keeps the reason for lastSkip() and logs only slow attempts: 15 ms stays silent, 16 is
    // logged.
    auto skip = [&](const QString &reason) {
        m_lastSkip = reason;
        const qint64 ms = timer.elapsed();
        if (ms >= 16)
            logDebug(QStringLiteral("[诊断][Viewport耗时] skipped=%1 elapsed=%2ms").arg(reason).arg(ms),
                     teleprompterLogTag);
    };
    // State may have changed between the request and this callback, so everything is checked again
    // here.
    if (m_disposed || !m_container.get() || !isViewportUsable(m_layout.viewportSize()) ||
        m_layout.paragraphs().count() == 0)
        return skip(QStringLiteral("not-ready"));
    if (!m_services.scrollController->hasClients())
        return skip(QStringLiteral("no-clients"));
    const std::optional<ViewportCharRange> range = m_layout.measureViewportRange();
    // A range such as 120 to 120 holds no characters; skipping it leaves the last reported start
    // as it was.
    if (!range || range->startCharIndex >= range->endCharIndex)
        return skip(QStringLiteral("empty-range"));
    m_lastSkip.clear();
    m_lastReportedStart = range->startCharIndex;
    if (const std::shared_ptr<VoiceFollowController> follow = voiceFollow())
        follow->updateViewport(range->startCharIndex, range->endCharIndex, range->source, m_position.pixels());
    const qint64 ms = timer.elapsed();
    if (ms >= 16)
        logDebug(QStringLiteral("[诊断][Viewport耗时] applied elapsed=%1ms").arg(ms), teleprompterLogTag);
}
