/*
 * Decides whether and where a follow request scrolls the prompter. A request passes the drag
 * pause, the manual-scroll cooldown, the repeat throttle and the checks of position and anchor;
 * then a reading height becomes a clamped target offset, and tiny moves are dropped before the
 * engine glides or snaps. Scroll notifications feed the other side: the reader's own movement sets
 * the pause and cooldown state that those gates read. The last handled anchor and its time link
 * one request to the next, and after dispose requests are ignored.
 */
#include "teleprompter/scroll/ScrollFollowController.h"

#include "core/Log.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace {
const QString logTag = QStringLiteral("Teleprompter");
constexpr qint64 cooldownMicros = 450'000;
constexpr qint64 throttleMicros = 24'000;
// Spaces out the log lines about skipped requests and cleared cooldowns; it has no effect on
// scrolling.
constexpr qint64 lineIntervalMicros = 400'000;
constexpr double hysteresisPixels = 6.0;
constexpr double reachedPixels = 0.05;
} // namespace

ScrollFollowController::ScrollFollowController(ScrollController &scrollController,
                                               std::shared_ptr<ScriptTextLayoutCache> layoutCache,
                                               const ScrollFollowEnvironment &environment,
                                               std::optional<double> fontSize,
                                               std::optional<double> lineHeightMultiplier)
    : m_scrollController(scrollController), m_layoutCache(std::move(layoutCache)), m_environment(environment),
      m_engine(std::make_unique<ScrollFollowEngine>(scrollController, environment, fontSize, lineHeightMultiplier)),
      m_lastHandledMicros(environment.clock->monotonicMicros())
{
}

ScrollFollowController::~ScrollFollowController()
{
    dispose();
}

double ScrollFollowController::fastCatchUpDistance() const
{
    // At an engine scale of 1.5 this gives 144 px.
    return 96.0 * m_engine->scale();
}

bool ScrollFollowController::isWithinScrollHysteresis(qint64 anchor, double delta) const
{
    // Both conditions count: a new anchor is let through even for a move of 2 px, while the same
    // anchor needs at least 6 px.
    return anchor == m_lastHandledAnchor && std::abs(delta) < hysteresisPixels;
}

double ScrollFollowController::viewportDimensionOr(double fallback) const
{
    const ScrollPosition *position = m_scrollController.position();
    const double dimension = position ? position->viewportDimension() : 0.0;
    // Without a position, or with one that reports no height yet, the caller's own figure is used.
    return dimension > 0 ? dimension : fallback;
}

void ScrollFollowController::requestFollowScroll(const FollowScrollRequest &request)
{
    if (m_disposed)
        return;
    FollowScrollDiagnostics &diagnostics = *m_environment.scrollDiagnostics;
    ++diagnostics.requests;
    reportScrollDiagnostics(false);
    const qint64 anchor = request.anchor;

    if (m_dragPause && !request.ignoreCooldown) {
        // A negative base means the drag began before any anchor was handled, so the first request
        // held back supplies it.
        if (m_dragPauseBase < 0) {
            m_dragPauseBase = anchor;
            skipFollowRequest(QStringLiteral("⏸️ [滚动] 拖动暂停中（建立基准）anchor=") +
                              QString::number(anchor));
            return;
        }
        // With base 120, a request for 120 or less is held back and one for 121 ends the pause.
        // endDragPause also clears the manual-scroll time, so that same request gets past the
        // cooldown check below.
        if (anchor <= m_dragPauseBase) {
            skipFollowRequest(
                QStringLiteral("⏸️ [滚动] 拖动暂停中（保持用户放下的位置） anchor=") +
                QString::number(anchor) + QStringLiteral(" base=") + QString::number(m_dragPauseBase));
            return;
        }
        endDragPause(QStringLiteral("reading-advanced"));
    }

    if (!request.ignoreCooldown && m_manualScrollMicros) {
        const qint64 elapsed = now() - *m_manualScrollMicros;
        // 200 ms after the last manual scroll the request is dropped with 250 ms remaining; at
        // exactly 450 ms it goes through.
        if (elapsed < cooldownMicros) {
            const qint64 remainMs = std::clamp<qint64>((cooldownMicros - elapsed) / 1000, 0, 450);
            skipFollowRequest(QStringLiteral("⏸️ [滚动] 用户最近手动滚动，暂停自动滚动 source=") +
                              request.source + QStringLiteral(" remain=") + QString::number(remainMs) +
                              QStringLiteral("ms"));
            return;
        }
    }

    const qint64 requestMicros = now();
    // Applies to requests with ignoreCooldown too. A different anchor passes however soon it
    // comes.
    if (requestMicros - m_lastHandledMicros < throttleMicros && anchor == m_lastHandledAnchor) {
        skipFollowRequest(QStringLiteral("⏭️ [滚动] 节流跳过 anchor=") + QString::number(anchor));
        return;
    }

    ScrollPosition *position = m_scrollController.position();
    // This exit and the next do not call markHandled, so a request that fails here does not
    // throttle its own retry.
    if (!position) {
        skipFollowRequest(QStringLiteral("⏭️ [滚动] ScrollController 尚未挂载"));
        return;
    }
    const qint64 textLength = request.content.rawText.size();
    // An anchor equal to the length is valid: it is the place after the last character.
    if (anchor < 0 || anchor > textLength) {
        skipFollowRequest(QStringLiteral("⏭️ [滚动] 锚点越界 anchor=") + QString::number(anchor));
        return;
    }

    // The view's own measurement wins over the cache's estimate; with neither, the height stays 0,
    // the top of the text.
    double readingY = 0;
    if (request.readingY)
        readingY = *request.readingY;
    else if (m_layoutCache)
        readingY = m_layoutCache->estimateReadingY(request.rootSpan, request.layoutKey,
                                                   std::clamp<qint64>(anchor, 0, textLength), request.textBlockWidth);

    const double viewportHeight = std::max(0.0, viewportDimensionOr(request.viewportHeight));
    const double viewportAnchor = std::clamp(request.anchorY, 0.0, viewportHeight);
    const double current = position->pixels();
    // A reading height of 1000 with the anchor line at 200 and a padding of 50 gives 850; if the
    // largest offset is 800, the target is 800. The inner max keeps the bounds in order for a
    // negative extent.
    const double target =
        std::clamp(readingY - viewportAnchor + request.paddingTop, 0.0, std::max(0.0, position->maxScrollExtent()));
    const double delta = target - current;

    if (isWithinScrollHysteresis(anchor, delta)) {
        skipFollowRequest(QStringLiteral("⏸️ [滚动] 目标迟滞抑制 offset=") + decimalText(target, 2) +
                          QStringLiteral(" delta=") + decimalText(delta, 2));
        // Handled although nothing moved, which restarts the throttle window for this anchor.
        markHandled(anchor, requestMicros);
        return;
    }

    // The hysteresis has already caught small moves for a repeated anchor, so this one catches a
    // new anchor whose target is practically the current offset.
    if (std::abs(delta) < reachedPixels) {
        skipFollowRequest(QStringLiteral("✅ [滚动] 已接近目标 offset=") + decimalText(target, 2) +
                          QStringLiteral(" delta=") + decimalText(delta, 3));
        markHandled(anchor, requestMicros);
        return;
    }

    try {
        diagnostics.maxAbsDelta = std::max(diagnostics.maxAbsDelta, std::abs(delta));
        logDebug(QStringLiteral("📜 [滚动] anchorIndex=") + QString::number(anchor) + QStringLiteral(" readingY=") +
                     decimalText(readingY, 1) + QStringLiteral(" target=") + decimalText(target, 1) +
                     QStringLiteral(" current=") + decimalText(current, 1) + QStringLiteral(" delta=") +
                     decimalText(delta, 1) + QStringLiteral(" viewportAnchor=") + decimalText(viewportAnchor, 1) +
                     QStringLiteral(" viewportHeight=") + decimalText(viewportHeight, 1) + QStringLiteral(" source=") +
                     request.source + QStringLiteral(" ignoreCooldown=") +
                     (request.ignoreCooldown ? QStringLiteral("true") : QStringLiteral("false")),
                 logTag);
        if (request.animate) {
            ++diagnostics.animatedTargets;
            // The distance counts in both directions: at scale 1, a move of 96 px up or down
            // catches up fast and one of 95 px follows smoothly.
            const ScrollFollowBehavior behavior = std::abs(delta) >= fastCatchUpDistance()
                                                      ? ScrollFollowBehavior::fastCatchUp
                                                      : ScrollFollowBehavior::smoothFollow;
            m_engine->animateScrollTo(target, behavior, request.source);
        } else {
            ++diagnostics.snappedTargets;
            m_engine->snapTo(request.source, target);
        }
        reportScrollDiagnostics(true);
        // Comes after the engine call, so when that throws, the anchor is not recorded and the
        // next request for it is not throttled on this one's account.
        markHandled(anchor, requestMicros);
        // From here on, updates without drag details no longer count as the reader's in
        // onFollowScrollNotification, so they do not renew the cooldown.
        m_userScrolling = false;
    } catch (const std::exception &error) {
        logError(QStringLiteral("❌[滚动] 滚动失败: ") + QString::fromUtf8(error.what()), logTag);
    }
}

// The stored anchor serves the throttle and the hysteresis, and becomes the base of the next drag
// pause.
void ScrollFollowController::markHandled(qint64 anchor, qint64 requestMicros)
{
    m_lastHandledMicros = requestMicros;
    m_lastHandledAnchor = anchor;
}

void ScrollFollowController::skipFollowRequest(const QString &reason)
{
    ++m_environment.scrollDiagnostics->skipped;
    reportScrollDiagnostics(false);
    // The skip is counted in any case, but all reasons share this one timer, so a reason may go
    // unlogged when another was written less than 400 ms before.
    if (elapsedAtLeast(*m_environment.clock, m_lastSkipLineMicros, lineIntervalMicros)) {
        m_lastSkipLineMicros = now();
        logDebug(reason, logTag);
    }
}

void ScrollFollowController::reportScrollDiagnostics(bool force)
{
    FollowScrollDiagnostics &diagnostics = *m_environment.scrollDiagnostics;
    if (!force && !elapsedAtLeast(*m_environment.clock, diagnostics.lastReportMicros, 1'000'000))
        return;
    logDebug(QStringLiteral("[诊断][滚动] 请求=") + QString::number(diagnostics.requests) + QStringLiteral(" 跳过=") +
                 QString::number(diagnostics.skipped) + QStringLiteral(" 动画目标=") +
                 QString::number(diagnostics.animatedTargets) + QStringLiteral(" 瞬移目标=") +
                 QString::number(diagnostics.snappedTargets) + QStringLiteral(" 最大delta=") +
                 decimalText(diagnostics.maxAbsDelta, 1),
             logTag);
    // A fresh struct zeroes the counters and the largest delta together, so each line covers the
    // time since the previous one. The report time must be set again, or the interval check would
    // lose its start.
    FollowScrollDiagnostics cleared;
    cleared.lastReportMicros = now();
    diagnostics = cleared;
}

void ScrollFollowController::setUserScrolling(bool scrolling)
{
    const bool wasScrolling = m_userScrolling;
    m_userScrolling = scrolling;
    // Stamped for false as well, so the cooldown runs from the end of the manual scroll. The
    // engine is reset on the change to true, not on repeated calls.
    m_manualScrollMicros = now();
    if (scrolling && !wasScrolling)
        m_engine->resetScrollFollowEngine();
}

bool ScrollFollowController::onFollowScrollNotification(const ScrollNotification &notification)
{
    if (notification.kind != ScrollNotification::Kind::update)
        return false;
    const bool hasDrag = notification.dragDetails.has_value();
    // An update without drag details counts as manual while m_userScrolling is set, as when the
    // view keeps moving after a drag; otherwise it is taken for automatic movement and ignored.
    if (!hasDrag && !m_userScrolling)
        return false;
    const bool wasScrolling = m_userScrolling;
    m_userScrolling = true;
    m_manualScrollMicros = now();
    // Starts the pause on the first drag update of a movement. If setUserScrolling(true) came
    // earlier, this branch is not taken and the pause needs a direct call to startDragPause.
    if (hasDrag && !wasScrolling) {
        m_engine->resetScrollFollowEngine();
        startDragPause();
    }
    return false;
}

void ScrollFollowController::startDragPause()
{
    // A second call during a pause keeps the first base.
    if (m_dragPause)
        return;
    m_dragPause = true;
    // Still -1 when no anchor has been handled; requestFollowScroll then fills it in.
    m_dragPauseBase = m_lastHandledAnchor;
    m_userScrolling = true;
    m_manualScrollMicros = now();
    m_engine->resetScrollFollowEngine();
    logDebug(QStringLiteral("⏸️ [滚动] 拖动暂停开始（保持用户放下的位置）base=") +
                 QString::number(m_dragPauseBase),
             logTag);
}

void ScrollFollowController::endDragPause(const QString &reason)
{
    if (!m_dragPause)
        return;
    m_dragPause = false;
    m_dragPauseBase = -1;
    m_userScrolling = false;
    // Ending the pause also ends the cooldown, or following would stay blocked for up to 450 ms
    // more.
    m_manualScrollMicros.reset();
    logDebug(QStringLiteral("▶️ [滚动] 拖动暂停结束 reason=") + reason, logTag);
}

void ScrollFollowController::clearManualScrollCooldown()
{
    endDragPause(QStringLiteral("clear-cooldown"));
    // Repeated here because endDragPause returns early when no pause is on, and a wheel scroll or
    // setUserScrolling can leave this state without one.
    m_userScrolling = false;
    m_manualScrollMicros.reset();
    if (elapsedAtLeast(*m_environment.clock, m_lastCooldownClearedLineMicros, lineIntervalMicros)) {
        m_lastCooldownClearedLineMicros = now();
        logDebug(QStringLiteral("▶️ [滚动] 已清除手动滚动冷却"), logTag);
    }
}

void ScrollFollowController::dispose()
{
    // Lets the destructor follow an explicit dispose without shutting the engine down twice.
    if (m_disposed)
        return;
    m_disposed = true;
    m_engine->disposeScrollFollowEngine();
    // The cache is held by shared_ptr, so another holder finds it emptied and its next query lays
    // the text out again.
    if (m_layoutCache)
        m_layoutCache->clear();
}
