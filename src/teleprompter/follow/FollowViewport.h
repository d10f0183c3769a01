#pragma once
// What the script view shows and whether the follow may move it: keeps the visible stretch
// of the script and tells the actor about it, turns a manual scroll away from the reading
// point into a pending re-anchor, suspends the auto-follow while the user drags or a
// re-anchor is pending, and stages the speech focus meanwhile to show it on resuming.
#include "alignment/VisualFocusState.h"
#include "alignment/actor/AlignmentActorClient.h"
#include "core/Providers.h"
#include "core/Timers.h"
#include "teleprompter/follow/ViewportCharRange.h"

#include <QFuture>
#include <functional>
#include <memory>
#include <optional>

class FocusPublisher;
class FollowClock;
class FollowSession;
class SpeechProvider;

class FollowViewport : public std::enable_shared_from_this<FollowViewport>
{
public:
    // followModeChanged runs whenever dragging, suspension or a pending re-anchor change
    // (the decode profile depends on them).
    FollowViewport(ProviderContainer &container, std::shared_ptr<SpeechProvider> speech,
                   std::shared_ptr<TimerScheduler> timers, std::shared_ptr<const FollowClock> clock,
                   std::shared_ptr<FollowSession> session, std::shared_ptr<FocusPublisher> focus,
                   std::function<void()> followModeChanged);
    FollowViewport(const FollowViewport &) = delete;
    FollowViewport &operator=(const FollowViewport &) = delete;

    void dispose();

    void updateViewport(qint64 startCharIndex, qint64 endCharIndex, ViewportCharRangeSource source,
                        std::optional<double> scrollOffset);
    static bool isFocusOutsideViewport(qint64 index, const ViewportCharRange &range);
    void onManualScroll(bool outside);
    void setUserDragging(bool dragging, bool immediate = false);
    void applyStyleChangeToFollow();
    void logViewportDiagnostic(const QString &text);
    void forgetViewport() { m_currentViewport.reset(); }

    // The viewport as the actor sees it.
    std::optional<AlignmentViewport> actorViewport(const ViewportCharRange &range) const;
    std::optional<AlignmentViewport> currentActorViewport() const;

    void setAutoFollowSuspended(bool suspended);
    void setManualViewportPending(bool pending);
    void resumeAutoFollow(bool immediate = false);
    // Shows the staged focus unless the auto-follow is suspended.
    void flushStagedFocus();
    void stageFocus(const VisualFocusState &focus) { m_stagedFocus = focus; }
    void clearStagedFocus() { m_stagedFocus.reset(); }
    // Stops the resume and flush timers and drops the staged focus.
    void cancelPendingResume();

    bool userDragging() const;
    bool autoFollowSuspended() const;
    const std::optional<VisualFocusState> &stagedFocus() const { return m_stagedFocus; }
    const std::optional<ViewportCharRange> &currentViewport() const { return m_currentViewport; }
    bool manualViewportPending() const { return m_manualViewportPending; }
    std::optional<qint64> pendingManualInteractionRevision() const { return m_pendingManualInteractionRevision; }

    static QString focusText(const VisualFocusState &focus);

private:
    static QFuture<void> sendViewportTracked(std::shared_ptr<AlignmentActorClient> client, AlignmentViewport viewport);
    QString viewportDiagnostic() const;

    ProviderContainer *m_container;
    std::shared_ptr<SpeechProvider> m_speech;
    std::shared_ptr<TimerScheduler> m_timers;
    std::shared_ptr<const FollowClock> m_clock;
    std::shared_ptr<FollowSession> m_session;
    std::shared_ptr<FocusPublisher> m_focus;
    std::function<void()> m_followModeChanged;

    std::optional<ViewportCharRange> m_currentViewport;
    qint64 m_viewportRevisionCounter = 0;
    qint64 m_manualInteractionCounter = 0;
    bool m_manualViewportPending = false;
    std::optional<qint64> m_pendingManualInteractionRevision;
    qint64 m_styleChangeSuppressUntil = 0;
    std::optional<VisualFocusState> m_stagedFocus;
    std::unique_ptr<Timer> m_flushTimer;
    std::unique_ptr<Timer> m_resumeTimer;
    qint64 m_lastViewportLogAt = 0;
    QString m_lastViewportDiagnostic;
    qint64 m_lastViewportDiagnosticAt = 0;
};
