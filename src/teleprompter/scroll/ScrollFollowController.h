#pragma once
// Turns a prompter view's request "bring this character to the reading anchor line" into a scroll
// target for its ScrollFollowEngine: an instant jump for a forced re-centre, a glide otherwise.
// Between request and engine stand the rules that keep automatic scrolling from fighting the
// reader: a drag pause that keeps the position where the user let go until the reading point
// has moved past it, a 450 ms cooldown after manual scrolling, a 24 ms throttle for a repeated
// anchor, a 6 px hysteresis and a 0.05 px tolerance for a target already reached.
#include "language/ScriptContent.h"
#include "teleprompter/layout/HighlightSpans.h"
#include "teleprompter/scroll/ScriptTextLayoutCache.h"
#include "teleprompter/scroll/ScrollController.h"
#include "teleprompter/scroll/ScrollFollowEngine.h"

#include <memory>
#include <optional>

struct FollowScrollRequest {
    qint64 anchor = 0;
    bool animate = true;
    // Its raw text's length bounds the anchor.
    ScriptContent content;
    bool ignoreCooldown = false;
    QString layoutKey;
    // From the view's layout geometry and size.
    double paddingTop = 0;
    double textBlockWidth = 0;
    double anchorY = 0;
    double viewportHeight = 0;
    // The glyph-based reading Y below the text's top, when the view found one.
    std::optional<double> readingY;
    QString source;
    // The whole styled script, for the layout cache's estimate.
    HighlightedText rootSpan;
};

class ScrollFollowController
{
public:
    ScrollFollowController(ScrollController &scrollController, std::shared_ptr<ScriptTextLayoutCache> layoutCache,
                           const ScrollFollowEnvironment &environment, std::optional<double> fontSize = std::nullopt,
                           std::optional<double> lineHeightMultiplier = std::nullopt);
    ~ScrollFollowController();
    ScrollFollowController(const ScrollFollowController &) = delete;
    ScrollFollowController &operator=(const ScrollFollowController &) = delete;

    void requestFollowScroll(const FollowScrollRequest &request);

    void setUserScrolling(bool scrolling);
    // Sees every scroll notification of the view first; never consumes it (returns false).
    bool onFollowScrollNotification(const ScrollNotification &notification);
    void startDragPause();
    void endDragPause(const QString &reason);
    void clearManualScrollCooldown();
    // Disposes the engine and empties the layout cache.
    void dispose();

    ScrollFollowEngine &engine() { return *m_engine; }
    bool isUserScrolling() const { return m_userScrolling; }
    bool isDragPaused() const { return m_dragPause; }
    qint64 dragPauseBase() const { return m_dragPauseBase; }
    qint64 lastHandledAnchor() const { return m_lastHandledAnchor; }
    // The distance (at the engine's scale) from which a glide catches up fast.
    double fastCatchUpDistance() const;

private:
    void skipFollowRequest(const QString &reason);
    void markHandled(qint64 anchor, qint64 requestMicros);
    void reportScrollDiagnostics(bool force);
    bool isWithinScrollHysteresis(qint64 anchor, double delta) const;
    double viewportDimensionOr(double fallback) const;
    qint64 now() const { return m_environment.clock->monotonicMicros(); }

    ScrollController &m_scrollController;
    std::shared_ptr<ScriptTextLayoutCache> m_layoutCache;
    ScrollFollowEnvironment m_environment;
    std::unique_ptr<ScrollFollowEngine> m_engine;
    bool m_userScrolling = false;
    std::optional<qint64> m_manualScrollMicros;
    bool m_dragPause = false;
    qint64 m_dragPauseBase = -1;
    qint64 m_lastHandledAnchor = -1;
    qint64 m_lastHandledMicros = 0;
    std::optional<qint64> m_lastSkipLineMicros;
    std::optional<qint64> m_lastCooldownClearedLineMicros;
    bool m_disposed = false;
};
