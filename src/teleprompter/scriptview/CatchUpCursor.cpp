/*
 * Sweeps the focus to a target with a linear animation whose value tick() turns into a character
 * index. start() measures from what the view shows at that moment, so a new target during a sweep
 * carries on from the letter reached. m_target is set exactly while m_active is true, and stop(),
 * interrupt() and the last step clear both.
 */
#include "teleprompter/scriptview/CatchUpCursor.h"

#include "core/Log.h"
#include "teleprompter/follow/FollowLogText.h"

CatchUpCursor::CatchUpCursor(FrameScheduler &frames, View view)
    : m_view(std::move(view)), m_animation(std::make_unique<LinearAnimation>(frames, 0.0, 0, [this] { tick(); }))
{
}

bool CatchUpCursor::start(const VisualFocusState &target, const CatchUpPacing &pacing)
{
    const qint64 from = m_view.rendered().partialEndIndex;
    const qint64 to = target.partialEndIndex;
    const int duration = catchUpDuration(to - from, m_active, pacing);
    if (duration == 0)
        return false;
    m_active = true;
    m_from = from;
    m_to = to;
    m_target = target;
    m_animation->stop();
    m_animation->setDurationMicros(qint64(duration) * 1000);
    // Restarts at 0 because m_from has just moved to the rendered index.
    m_animation->forward(0.0);
    logDebug(QStringLiteral("[追赶游标] 启动/续接逐字追赶 pacing=%1 from=%2 to=%3 delta=%4 duration=%5ms")
                 .arg(pacing.name)
                 .arg(from)
                 .arg(to)
                 .arg(to - from)
                 .arg(duration),
             teleprompterLogTag);
    return true;
}

void CatchUpCursor::tick()
{
    // A step that is not allowed changes nothing, so the target stays available to interrupt().
    if (!m_active || !m_target || !m_view.mayStep())
        return;
    const double x = m_animation->value();
    const qint64 p = lerpCharIndex(m_from, m_to, x);
    if (x >= 1.0) {
        // Copied and cleared before show(), so a view that calls back into the cursor finds the
        // sweep ended.
        const VisualFocusState target = *m_target;
        m_active = false;
        m_target.reset();
        m_view.show(target);
        return;
    }
    const VisualFocusState &rendered = m_view.rendered();
    // Several frames can round to the same letter; only a new one is shown.
    if (p == rendered.partialEndIndex)
        return;
    m_view.show(catchUpFocusAt(rendered, p, *m_target));
}

void CatchUpCursor::stop(const QString &reason)
{
    if (isRunning()) {
        logDebug(QStringLiteral("[追赶游标] 停止追赶 reason=%1 current=%2 target=%3")
                     .arg(reason)
                     .arg(m_view.rendered().partialEndIndex)
                     .arg(m_to),
                 teleprompterLogTag);
    }
    m_animation->stop();
    m_active = false;
    m_target.reset();
}

std::optional<VisualFocusState> CatchUpCursor::interrupt()
{
    std::optional<VisualFocusState> target = m_target;
    m_animation->stop();
    m_active = false;
    m_target.reset();
    return target;
}
