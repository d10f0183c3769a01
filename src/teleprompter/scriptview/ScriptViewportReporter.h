#pragma once
// Tells voice follow which characters the script view's reading area shows: after the frame when
// the layout changed or the view scrolled by itself, and once the reader's own scroll has settled
// (a debounce that waits out a fling), then also whether the reading position is still in view.
//
//   ScriptViewportReporter reports(container, layout, position, followScroll, services, [] { dragEnded(); });
//   reports.afterLayoutPass();            // a new layout key: report after the frame
//   reports.markUserScrolled(); reports.scheduleDeferredReport();
#include "core/FrameScheduler.h"
#include "core/ProviderContainerHandle.h"
#include "core/Timers.h"
#include "teleprompter/scriptview/AfterFrameCallbacks.h"
#include "teleprompter/scriptview/ScriptScrollPosition.h"
#include "teleprompter/scriptview/ScriptViewFollowScroll.h"
#include "teleprompter/scriptview/ScriptViewLayout.h"
#include "teleprompter/scroll/ScrollController.h"

#include <functional>
#include <memory>
#include <optional>

class VoiceFollowController;

class ScriptViewportReporter
{
public:
    static constexpr int deferredReportMs = 180;

    struct Services {
        std::shared_ptr<FrameScheduler> frames;
        std::shared_ptr<TimerScheduler> timers;
        std::shared_ptr<ScrollController> scrollController;
        // Takes the reports; gone with its container.
        std::weak_ptr<VoiceFollowController> voiceFollow;
    };

    // The layout, the position and the follow scroll outlive this part (the script view owns
    // them all); userScrollSettled runs when the reader's scroll has settled, before its report.
    ScriptViewportReporter(ProviderContainer &container, const ScriptViewLayout &layout,
                           const ScriptScrollPosition &position, ScriptViewFollowScroll &followScroll,
                           Services services, std::function<void()> userScrollSettled);
    ScriptViewportReporter(const ScriptViewportReporter &) = delete;
    ScriptViewportReporter &operator=(const ScriptViewportReporter &) = delete;

    // After a layout pass: a report after the frame for a new layout, or when none was made yet.
    void afterLayoutPass();
    void scheduleReport();
    // The reader scrolled: the report waits until they have stopped for deferredReportMs.
    void scheduleDeferredReport();
    void cancelDeferredReport() { m_deferredTimer.reset(); }
    void markUserScrolled() { m_userScrolled = true; }
    bool hasUserScrolled() const { return m_userScrolled; }
    // Why the last report after a frame was skipped ("not-ready", "no-clients", "empty-range"),
    // empty when it was made.
    const QString &lastSkip() const { return m_lastSkip; }
    // Ends the disposal: no report is made after this.
    void dispose();

private:
    void onDeferredReport();
    void finishUserScroll();
    void reportManualViewport();
    void reportAfterFrame();
    std::shared_ptr<VoiceFollowController> voiceFollow() const;

    ProviderContainerHandle m_container;
    const ScriptViewLayout &m_layout;
    const ScriptScrollPosition &m_position;
    ScriptViewFollowScroll &m_followScroll;
    Services m_services;
    std::function<void()> m_userScrollSettled;
    AfterFrameCallbacks m_afterFrame;
    bool m_disposed = false;
    bool m_userScrolled = false;
    std::unique_ptr<Timer> m_deferredTimer;
    qint64 m_lastReportedStart = -1;
    std::optional<QString> m_lastMeasuredLayoutKey;
    QString m_lastSkip;
};
