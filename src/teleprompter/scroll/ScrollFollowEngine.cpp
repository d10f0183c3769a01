/*
 * Glides a scroll view to a target offset. A request stores a clamped target and starts the
 * ticker; each tick then measures the remaining distance, gets a step from the rule of the current
 * behavior, moves the position and stops the ticker on arrival. Snaps jump at once and leave a
 * record that suppresses near-identical requests shortly after. Spring velocity, last step and
 * active time carry over from tick to tick, so whatever interrupts or redefines the motion clears
 * them.
 */
#include "teleprompter/scroll/ScrollFollowEngine.h"

#include "core/Log.h"

#include <algorithm>
#include <cmath>

namespace {
const QString scrollEngineLogTag = QStringLiteral("Teleprompter");
constexpr double referenceLineHeight = 33.6;
constexpr qint64 defaultFrameMicros = 16'000;
constexpr qint64 settleWindowMicros = 120'000;
constexpr qint64 stepLogIntervalMicros = 80'000;
constexpr qint64 snapSuppressionMicros = 80'000;
constexpr qint64 reportIntervalMicros = 1'000'000;

double withSignOf(double magnitude, double sign)
{
    return sign < 0 ? -magnitude : magnitude;
}
} // namespace

QString behaviorName(ScrollFollowBehavior behavior)
{
    return behavior == ScrollFollowBehavior::fastCatchUp ? QStringLiteral("fastCatchUp")
                                                         : QStringLiteral("smoothFollow");
}

QString toString(ScrollFollowBehavior behavior)
{
    return QStringLiteral("ScrollFollowBehavior.") + behaviorName(behavior);
}

namespace {
double effectiveLineHeightOf(std::optional<double> fontSize, std::optional<double> multiplier,
                             std::optional<double> pixels)
{
    if (pixels && *pixels > 0)
        return *pixels;
    if (fontSize)
        return *fontSize > 0 ? *fontSize * multiplier.value_or(1.4) : referenceLineHeight;
    return referenceLineHeight;
}
} // namespace

double scrollFollowScale(std::optional<double> fontSize, std::optional<double> lineHeightMultiplier,
                         std::optional<double> lineHeightPixels)
{
    const double height = effectiveLineHeightOf(fontSize, lineHeightMultiplier, lineHeightPixels);
    // A negative, zero or non-finite height, for example from a negative multiplier, falls back to
    // scale 1, so thresholds and caps stay positive.
    return height > 0 && std::isfinite(height) ? height / referenceLineHeight : 1.0;
}

ScrollFollowEngine::ScrollFollowEngine(ScrollController &controller, const ScrollFollowEnvironment &environment,
                                       std::optional<double> fontSize, std::optional<double> lineHeightMultiplier)
    : m_controller(controller), m_environment(environment), m_fontSize(fontSize),
      m_lineHeightMultiplier(lineHeightMultiplier)
{
    // The callback captures this, so the ticker must not outlive the engine. m_environment holds a
    // share of the frame scheduler for as long as the ticker exists.
    m_ticker = std::make_unique<Ticker>(*m_environment.frames,
                                        [this](qint64 elapsedMicros) { scrollFollowTick(elapsedMicros); });
    m_scale = scrollFollowScale(m_fontSize, m_lineHeightMultiplier, m_lineHeightPixels);
}

ScrollFollowEngine::~ScrollFollowEngine()
{
    // Members are destroyed in reverse order, which would end the target and the other state
    // before the ticker; dropping it here ends the callback first.
    m_ticker.reset();
}

double ScrollFollowEngine::effectiveLineHeight() const
{
    return effectiveLineHeightOf(m_fontSize, m_lineHeightMultiplier, m_lineHeightPixels);
}

void ScrollFollowEngine::updateScrollGeometry(std::optional<double> fontSize,
                                              std::optional<double> lineHeightMultiplier,
                                              std::optional<double> lineHeightPixels)
{
    // Unchanged metrics leave a running glide its momentum. Past this check the last step and
    // velocity are dropped, because they were measured in pixels of the old scale; target and
    // ticker stay as they are. Omitting lineHeightPixels clears an earlier value.
    if (fontSize == m_fontSize && lineHeightMultiplier == m_lineHeightMultiplier &&
        lineHeightPixels == m_lineHeightPixels)
        return;
    m_fontSize = fontSize;
    m_lineHeightMultiplier = lineHeightMultiplier;
    m_lineHeightPixels = lineHeightPixels;
    m_scale = scrollFollowScale(m_fontSize, m_lineHeightMultiplier, m_lineHeightPixels);
    m_lastStep = 0;
    resetSpringState();
    m_activeMicros = 0;
    logDebug(QStringLiteral("📐 [滚动跟随] 排版度量更新 lineHeight=") + decimalText(effectiveLineHeight(), 1) +
                 QStringLiteral("px scale=") + decimalText(m_scale, 3),
             scrollEngineLogTag);
}

double ScrollFollowEngine::clampScrollOffset(double offset) const
{
    const ScrollPosition *position = m_controller.position();
    if (!position)
        return offset;
    // The inner max keeps the bounds in order when the extent is negative; std::clamp is undefined
    // with a lower bound above the upper one.
    return std::clamp(offset, 0.0, std::max(0.0, position->maxScrollExtent()));
}

bool ScrollFollowEngine::isRedundantAfterSnap(double offset) const
{
    // Measured on the environment's clock rather than ticker time, which starts again with each
    // ticker start. At scale 1, a request within 80 ms of a snap and at most 1 px from it is
    // redundant.
    if (!m_snapOffset || !m_snapClockMicros)
        return false;
    const qint64 sinceSnap = m_environment.clock->monotonicMicros() - *m_snapClockMicros;
    return sinceSnap <= snapSuppressionMicros && std::abs(offset - *m_snapOffset) <= m_scale;
}

void ScrollFollowEngine::animateScrollTo(double targetOffset, ScrollFollowBehavior behavior, const QString &source)
{
    if (!m_ticker || !m_controller.hasClients())
        return;
    const double clamped = clampScrollOffset(targetOffset);
    // Checked before any state changes, so a suppressed request leaves target, behavior and source
    // untouched.
    if (isRedundantAfterSnap(clamped)) {
        ++m_environment.tickDiagnostics->suppressedAnimations;
        logDebug(QStringLiteral("🚫 [滚动跟随] 抑制 snap 后同帧冗余 animate target=") + decimalText(clamped, 1) +
                     QStringLiteral(" snapOffset=") + decimalText(*m_snapOffset, 1) + QStringLiteral(" source=") +
                     source,
                 scrollEngineLogTag);
        return;
    }
    m_target = clamped;
    // A new target in the same behavior keeps velocity and last step, so the glide bends toward it
    // without slowing to rest. Switching behavior starts from rest.
    if (behavior != m_behavior) {
        m_lastStep = 0;
        resetSpringState();
    }
    m_behavior = behavior;
    m_source = source;
    // Each accepted request restarts the settle window that scrollFollowTick checks.
    m_activeMicros = 0;
    // A line per new reading position: not even built when no one logs it.
    if (debugLinesWanted()) {
        logDebug(QStringLiteral("🎯 [滚动跟随] target=") + decimalText(clamped, 1) + QStringLiteral(" mode=") +
                     behaviorName(behavior) + QStringLiteral(" source=") + source,
                 scrollEngineLogTag);
    }
    // Ticker time begins again at a start, so the previous tick time must be forgotten first; a
    // ticker already running keeps its time and goes on with the new target.
    if (!m_ticker->isActive() && !m_hold) {
        m_lastTickMicros.reset();
        m_ticker->start();
    }
}

void ScrollFollowEngine::snapTo(const QString &source, double offset)
{
    ScrollPosition *position = m_controller.position();
    if (!m_ticker || !position)
        return;
    const double clamped = clampScrollOffset(offset);
    // Clears the glide and records the snap before the position moves, so by the time of the jump
    // no target is left to pull the view back and isRedundantAfterSnap already knows the offset.
    m_target.reset();
    m_source = source;
    m_lastStep = 0;
    resetSpringState();
    m_activeMicros = 0;
    m_snapOffset = clamped;
    m_snapClockMicros = m_environment.clock->monotonicMicros();
    stopScrollAnimation();
    logDebug(QStringLiteral("⏭️ [滚动跟随] snapTo ") + decimalText(clamped, 1) + QStringLiteral(" source=") +
                 source,
             scrollEngineLogTag);
    position->jumpTo(clamped);
}

void ScrollFollowEngine::resetScrollFollowEngine()
{
    m_lastStep = 0;
    resetSpringState();
    m_activeMicros = 0;
    stopScrollAnimation();
}

// Releasing the hold does not start the ticker: a target stored meanwhile waits for the next
// animateScrollTo. Momentum is dropped on both changes, so motion resumes from rest.
void ScrollFollowEngine::setFollowHold(bool hold)
{
    if (hold == m_hold)
        return;
    m_hold = hold;
    m_lastStep = 0;
    resetSpringState();
    m_activeMicros = 0;
    if (hold)
        stopScrollAnimation();
}

// Final: without a ticker, animateScrollTo and snapTo return at once. A second call is harmless,
// since stopScrollAnimation checks for the missing ticker.
void ScrollFollowEngine::disposeScrollFollowEngine()
{
    stopScrollAnimation();
    m_target.reset();
    m_lastStep = 0;
    m_activeMicros = 0;
    m_ticker.reset();
}

void ScrollFollowEngine::stopScrollAnimation()
{
    m_lastTickMicros.reset();
    if (m_ticker && m_ticker->isActive())
        m_ticker->stop();
}

// Unlike resetScrollFollowEngine, this also drops the target, so target() is empty once a glide
// has arrived.
void ScrollFollowEngine::finishScrollFollow()
{
    m_target.reset();
    m_lastStep = 0;
    resetSpringState();
    m_activeMicros = 0;
    stopScrollAnimation();
}

void ScrollFollowEngine::scrollFollowTick(qint64 t)
{
    ScrollPosition *position = m_controller.position();
    // Without a view or a target there is nothing to move, so the ticker is stopped instead of
    // running idle.
    if (!position || !m_target) {
        finishScrollFollow();
        return;
    }
    if (m_hold) {
        m_lastStep = 0;
        resetSpringState();
        return;
    }
    const double current = position->pixels();
    // The first tick after a start has no predecessor and counts as one 16 ms frame.
    const qint64 dt = m_lastTickMicros ? t - *m_lastTickMicros : defaultFrameMicros;
    m_lastTickMicros = t;
    m_activeMicros += dt;
    recordTickInterval(dt);
    reportTickDiagnostics();

    const double target = *m_target;
    // smoothFollow keeps ticking until 120 ms of active time have passed since the last request,
    // even when already at the target; at 16 ms a frame that is the eighth tick (128 ms).
    // fastCatchUp may finish on any tick.
    const bool maySettle = m_behavior == ScrollFollowBehavior::fastCatchUp || m_activeMicros >= settleWindowMicros;
    const double d = target - current;
    const double settle = 0.08 * m_scale;
    if (std::abs(d) <= settle && maySettle) {
        position->jumpTo(target);
        logDebug(QStringLiteral("✅ [滚动跟随] 到达目标 ") + decimalText(target, 1), scrollEngineLogTag);
        finishScrollFollow();
        return;
    }
    // Only smoothFollow has its growth limited; fastCatchUp may reach its full step on the first
    // tick.
    const double step = m_behavior == ScrollFollowBehavior::fastCatchUp ? fastCatchUpStep(d, dt)
                                                                        : limitStepGrowth(smoothFollowStep(d, dt));
    double next = current + step;
    // A step can be longer than the distance left after a slow frame, so the result is cut at the
    // target and the view never swings past it.
    next = d >= 0 ? std::min(next, target) : std::max(next, target);
    next = clampScrollOffset(next);
    const double applied = next - current;
    // Once settling is allowed, a step under 0.08 px (at scale 1) is too small to go on with, and
    // the rest is covered by one jump below.
    if (std::abs(applied) >= settle || !maySettle) {
        m_lastStep = applied;
        if (t - m_lastStepLogMicros >= stepLogIntervalMicros) {
            m_lastStepLogMicros = t;
            logDebug(QStringLiteral("🧭 [滚动跟随] current=") + decimalText(current, 1) +
                         QStringLiteral(" target=") + decimalText(target, 1) + QStringLiteral(" delta=") +
                         decimalText(d, 1) + QStringLiteral(" step=") + decimalText(applied, 2) +
                         QStringLiteral(" mode=") + behaviorName(m_behavior) + QStringLiteral(" source=") + m_source,
                     scrollEngineLogTag);
        }
        position->jumpTo(next);
        return;
    }
    position->jumpTo(target);
    finishScrollFollow();
}

// Takes the spring's step and corrects its size by distance. The spring's velocity advances even
// when the step is then replaced.
double ScrollFollowEngine::smoothFollowStep(double d, qint64 dtMicros)
{
    const double s = m_scale;
    const double a = std::abs(d);
    // Caps are per tick and scale along with their thresholds: 300 px away allows 28 px at scale
    // 1, while at scale 2 the same 300 px counts as the nearer band and allows 40 px.
    const double cap = a >= 600 * s ? 36 * s : a >= 240 * s ? 28 * s : a >= 96 * s ? 20 * s : 14.5 * s;
    double f = std::abs(springStep(d, dtMicros, cap));
    if (a > s) {
        // Lifts the slow start of the spring: at scale 1, 100 px away, from rest and with a 16 ms
        // frame, the spring gives about 12.8 px, but 15% of the distance gives 15.
        f = std::max(f, std::min(cap, 0.15 * a));
        f = std::max(f, 0.08 * s);
    } else {
        // Within one scaled pixel the step shrinks with the distance: 0.5 px away gives at most
        // 0.075 px, which is under the settle limit and lets the tick finish.
        f = std::min(f, 0.15 * a);
    }
    return withSignOf(f, d);
}

double ScrollFollowEngine::springStep(double d, qint64 dtMicros, double cap)
{
    double &v = m_spring.velocity;
    if (d == 0) {
        v = 0;
        return 0;
    }
    // The lower bound keeps the division by h below valid for a zero interval; the upper one
    // treats a long stall as 100 ms.
    const double h = std::clamp(double(dtMicros) / 1e6, 0.001, 0.1);
    // Speed away from the target is dropped, so after a reversal the view does not first drift on
    // in the old direction.
    if (v != 0 && (v < 0) != (d < 0))
        v = 0;
    const double omega = ScrollSpringState::omega;
    // Closed-form solution of the critically damped spring, so it stays stable for long frames.
    // Both results need the old velocity, which g captures before v is overwritten.
    const double g = omega * d - v;
    const double k = std::exp(-omega * h);
    v = (v + g * omega * h) * k;
    double x = d - (g * h + d) * k;
    if (x == 0)
        return 0;
    if ((x < 0) == (d < 0) && std::abs(x) <= std::abs(d)) {
        if (cap > 0 && std::abs(x) > cap) {
            x = withSignOf(cap, d);
            // The velocity is set to what was really moved, so speed cannot build up behind the
            // cap: 14.5 px in 16 ms leaves 906.25 px/s.
            v = x / h;
        }
        return x;
    }
    // A step that would pass the target or point away from it becomes the whole distance, and the
    // spring comes to rest.
    v = 0;
    return d;
}

// Limits only growth in the same direction; a first step, a reversal and a shrinking step pass
// unchanged. At scale 1, after a step of 5 px a wanted 12 becomes 5.95.
double ScrollFollowEngine::limitStepGrowth(double x) const
{
    const double last = m_lastStep;
    const double limit = 0.95 * m_scale;
    if (last == 0 || (x < 0) != (last < 0) || std::abs(x) <= std::abs(last) || std::abs(x - last) <= limit)
        return x;
    return withSignOf(std::abs(last) + limit, x);
}

double ScrollFollowEngine::fastCatchUpStep(double d, qint64 dtMicros) const
{
    const double s = m_scale;
    const double a = std::abs(d);
    double fraction = 0.28;
    double cap = 24 * s;
    if (a >= 600 * s) {
        fraction = 0.52;
        cap = 108 * s;
    } else if (a >= 240 * s) {
        fraction = 0.45;
        cap = 78 * s;
    } else if (a >= 96 * s) {
        fraction = 0.36;
        cap = 54 * s;
    }
    // Fraction and cap are meant per 16 ms frame and stretched by the real interval: at scale 1,
    // 300 px away, 45% is 135, capped to 78, and a 32 ms frame doubles that to 156. The floor of
    // 0.16 px keeps short distances moving.
    const double r = std::clamp(double(dtMicros) / double(defaultFrameMicros), 0.75, 16.0);
    const double f = std::max(std::min(a * fraction, cap) * r, 0.16 * s);
    return withSignOf(f, d);
}

void ScrollFollowEngine::recordTickInterval(qint64 dtMicros)
{
    ScrollFollowTickDiagnostics &diagnostics = *m_environment.tickDiagnostics;
    ++diagnostics.tickCount;
    diagnostics.maxIntervalMicros = std::max(diagnostics.maxIntervalMicros, dtMicros);
    // The classes overlap: a 60 ms frame counts in both the 32 and the 50 class.
    if (dtMicros >= 32'000)
        ++diagnostics.slowFrames32;
    if (dtMicros >= 50'000)
        ++diagnostics.slowFrames50;
    if (dtMicros >= 100'000)
        ++diagnostics.slowFrames100;
}

void ScrollFollowEngine::reportTickDiagnostics()
{
    ScrollFollowTickDiagnostics &diagnostics = *m_environment.tickDiagnostics;
    if (!elapsedAtLeast(*m_environment.clock, diagnostics.lastReportMicros, reportIntervalMicros))
        return;
    logDebug(QStringLiteral("[诊断][Tick] tick=") + QString::number(diagnostics.tickCount) +
                 QStringLiteral(" 慢帧32=") + QString::number(diagnostics.slowFrames32) + QStringLiteral(" 慢帧50=") +
                 QString::number(diagnostics.slowFrames50) + QStringLiteral(" 慢帧100=") +
                 QString::number(diagnostics.slowFrames100) + QStringLiteral(" 冗余animate抑制=") +
                 QString::number(diagnostics.suppressedAnimations) + QStringLiteral(" 最大帧间隔=") +
                 QString::number(diagnostics.maxIntervalMicros / 1000) + QStringLiteral("ms"),
             scrollEngineLogTag);
    // Everything but the report time starts again at zero, so each report covers the ticks of all
    // views sharing these counters since the previous one.
    ScrollFollowTickDiagnostics cleared;
    cleared.lastReportMicros = m_environment.clock->monotonicMicros();
    diagnostics = cleared;
}
