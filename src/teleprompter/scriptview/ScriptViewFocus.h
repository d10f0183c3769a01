#pragma once
// The script view's rendered focus: which published focus is shown at once, staged while the
// reader drags or browses (and applied stagedFocusDelayMs after the drag ends), dropped as stale
// (from before the last manual move), or swept to with the catch-up cursor. The focus shown is
// published as the rendered focus, after the frame when one is being built.
//
//   ScriptViewFocus focus(container, catchUp, diagnostics, services, view);
//   focus.applyFollowFocus(published, revision, VisualFocusUpdateSource::speechAdvance);
//   focus.rendered();   // what the view shows now
#include "alignment/VisualFocusState.h"
#include "core/ProviderContainerHandle.h"
#include "core/Timers.h"
#include "core/ValueNotifier.h"
#include "teleprompter/follow/FollowOutcome.h"
#include "teleprompter/scriptview/AfterFrameCallbacks.h"
#include "teleprompter/scriptview/CatchUpCursor.h"
#include "teleprompter/scriptview/CatchUpPacing.h"
#include "teleprompter/scriptview/ScriptViewDiagnostics.h"

#include <functional>
#include <memory>
#include <optional>

class VoiceFollowController;

class ScriptViewFocus
{
public:
    static constexpr int stagedFocusDelayMs = 220;

    struct Services {
        std::shared_ptr<FrameScheduler> frames;
        std::shared_ptr<TimerScheduler> timers;
        // Told when the reader's drag starts and ends; gone with its container.
        std::weak_ptr<VoiceFollowController> voiceFollow;
    };
    // What it asks of the rest of the view.
    struct View {
        std::function<void()> markNeedsBuild;
        // Shows the highlight of a sweep step at once.
        std::function<void(const VisualFocusState &)> snapHighlight;
        // Whether the follow scroll treats the view as moved by the reader.
        std::function<void(bool)> setUserScrolling;
    };

    // The catch-up cursor and the diagnostics outlive this part (the script view owns them all).
    // Starts with the published focus as the one shown.
    ScriptViewFocus(ProviderContainer &container, CatchUpCursor &catchUp, ScriptViewDiagnostics &diagnostics,
                    Services services, View view);
    ScriptViewFocus(const ScriptViewFocus &) = delete;
    ScriptViewFocus &operator=(const ScriptViewFocus &) = delete;

    const VisualFocusState &rendered() const { return m_rendered; }
    int epoch() const { return m_epoch; }
    const std::optional<VisualFocusState> &staged() const { return m_staged; }
    bool isDragging() const { return m_dragging; }
    bool isDeferring() const { return m_deferring; }

    void setRenderedFocus(const VisualFocusState &focus);
    void showFocus(const VisualFocusState &focus);
    // A sweep step: its highlight at once, then the focus.
    void showCatchUpStep(const VisualFocusState &focus);
    void applyFollowFocus(const VisualFocusState &focus, std::optional<int> revision, VisualFocusUpdateSource source);
    void startCatchUpCursor(const VisualFocusState &target, const CatchUpPacing &pacing);
    void stopCatchUpCursor(const QString &reason) { m_catchUp.stop(reason); }
    void onListeningStopped();
    void resumeAfterSuspension();
    void applyStagedFocus();
    void clearFocusDeferral();
    // The reader drags the view: a sweep under way stops and its target waits for the drag's end.
    void confirmDrag();
    void onDragEnd();
    void scheduleStagedViewFocus();
    // Shows the published focus at once; staged focus, deferral and sweep end (a forced re-centre).
    void forceTo(const VisualFocusState &focus);
    // A new layout: a sweep under way ends at its target.
    void finishSweep();
    // A long press syncs the reading position: drag, deferral, sweep and staged focus end.
    void endForSync();
    // Nothing is shown or published after this.
    void dispose();

private:
    bool mounted() const { return !m_disposed && m_container; }
    bool isListening() const;
    void clearStagedFocus();
    void flushRenderedFocus();

    ProviderContainerHandle m_container;
    CatchUpCursor &m_catchUp;
    ScriptViewDiagnostics &m_diagnostics;
    Services m_services;
    View m_view;
    std::shared_ptr<ValueNotifier<VisualFocusState>> m_renderedNotifier;
    AfterFrameCallbacks m_afterFrame;
    bool m_disposed = false;

    VisualFocusState m_rendered;
    int m_epoch = 0;
    std::optional<VisualFocusState> m_staged;
    std::optional<VisualFocusUpdateSource> m_stagedSource;
    std::optional<int> m_stagedRevision;
    bool m_dragging = false;
    bool m_deferring = false;
    std::unique_ptr<Timer> m_deferralTimer;
    std::optional<VisualFocusState> m_pendingRendered;
    bool m_flushScheduled = false;
};
