#pragma once
// The sweep of the script view's focus to a recognition result that jumped ahead: letter by
// letter at the script kind's pace, one step per frame. Each step is handed to the view, which
// shows it; the last step is the target itself.
//
//   CatchUpCursor cursor(frames, {[] { return view.rendered(); }, [](auto &f) { view.show(f); }});
//   if (!cursor.start(rendered, target, catchUpPacingFor(language)))
//       view.show(target);   // too short to sweep
#include "alignment/VisualFocusState.h"
#include "core/FrameScheduler.h"
#include "teleprompter/scriptview/CatchUpPacing.h"
#include "teleprompter/scroll/LinearAnimation.h"

#include <functional>
#include <memory>
#include <optional>

class CatchUpCursor
{
public:
    struct View {
        // The focus on screen now.
        std::function<const VisualFocusState &()> rendered;
        // Shows a step of the sweep; not called once stepping is not allowed (mayStep).
        std::function<void(const VisualFocusState &)> show;
        std::function<bool()> mayStep;
    };
    CatchUpCursor(FrameScheduler &frames, View view);
    CatchUpCursor(const CatchUpCursor &) = delete;
    CatchUpCursor &operator=(const CatchUpCursor &) = delete;

    // Starts a sweep from the rendered focus, or extends the running one to the new target.
    // False when the advance is not swept (its duration is 0); nothing runs then.
    bool start(const VisualFocusState &target, const CatchUpPacing &pacing);
    // Ends the sweep where it is (logged with the reason when one ran).
    void stop(const QString &reason);
    // Ends the sweep and hands back its target, for a drag to stage it.
    std::optional<VisualFocusState> interrupt();
    void dispose() { m_animation->dispose(); }

    bool isActive() const { return m_active; }
    // Active or still animating.
    bool isRunning() const { return m_active || m_animation->isAnimating(); }
    const std::optional<VisualFocusState> &target() const { return m_target; }
    int durationMs() const { return int(m_animation->durationMicros() / 1000); }
    double value() const { return m_animation->value(); }

private:
    void tick();

    View m_view;
    bool m_active = false;
    qint64 m_from = 0;
    qint64 m_to = 0;
    std::optional<VisualFocusState> m_target;
    std::unique_ptr<LinearAnimation> m_animation;
};
