#pragma once
// The script view's highlight of the predicted span: its rectangles measured after the frame
// from the laid-out paragraphs, and the change from the highlight on screen to a new one (a
// morph, a line change that holds the follow scroll until it ends, a jump, or a force-centre
// when the highlight has left the reading area). A new layout drops the highlight.
//
//   ScriptViewHighlight highlight(container, layout, catchUp, followScroll, diagnostics, services, view);
//   highlight.afterLayoutPass(layoutKey, ranges, highlightsOn);
//   painter.draw(highlight.displayedGeometry());
#include "core/Clock.h"
#include "core/FrameScheduler.h"
#include "core/ProviderContainerHandle.h"
#include "teleprompter/layout/DisplayRanges.h"
#include "teleprompter/scriptview/AfterFrameCallbacks.h"
#include "teleprompter/scriptview/CatchUpCursor.h"
#include "teleprompter/scriptview/HighlightGeometry.h"
#include "teleprompter/scriptview/ScriptViewDiagnostics.h"
#include "teleprompter/scriptview/ScriptViewFollowScroll.h"
#include "teleprompter/scriptview/ScriptViewLayout.h"
#include "teleprompter/scroll/LinearAnimation.h"
#include "teleprompter/scroll/ScrollController.h"

#include <functional>
#include <memory>
#include <optional>

class ScriptViewHighlight
{
public:
    static constexpr int lineChangeHoldMs = 220;

    struct Services {
        std::shared_ptr<FrameScheduler> frames;
        std::shared_ptr<Clock> clock;
        std::shared_ptr<ScrollController> scrollController;
    };
    // What it asks of the rest of the view.
    struct View {
        std::function<bool()> isDragging;
        std::function<void()> repaint;
        // Before the highlight is dropped for a new layout (a sweep ends at its target).
        std::function<void()> layoutChanged;
    };

    // The layout, the catch-up cursor, the follow scroll and the diagnostics outlive this part
    // (the script view owns them all).
    ScriptViewHighlight(ProviderContainer &container, const ScriptViewLayout &layout, CatchUpCursor &catchUp,
                        ScriptViewFollowScroll &followScroll, ScriptViewDiagnostics &diagnostics, Services services,
                        View view);
    ~ScriptViewHighlight();
    ScriptViewHighlight(const ScriptViewHighlight &) = delete;
    ScriptViewHighlight &operator=(const ScriptViewHighlight &) = delete;

    // After a layout pass: drops the highlight when it is off or the layout changed, and asks for
    // the span's geometry after the frame.
    void afterLayoutPass(const QString &layoutKey, const DisplayRanges &ranges, bool highlightsOn);
    // The span's rectangles in text coordinates; empty when off, none when no paragraph of it is
    // laid out.
    std::optional<HighlightGeometry> computeGeometry(const DisplayRanges &ranges, bool enabled) const;
    void migrate(const HighlightGeometry &next);
    // Shows the focus's span at once (a sweep step).
    void snapToFocus(const VisualFocusState &focus);
    bool isInReadingArea(const HighlightGeometry &geometry) const;
    // Re-centres on the index when the highlight left the reading area while following.
    void forceCenterOnViewportLoss(qint64 index, const QString &reason);
    void dispose() { m_morph->dispose(); }

    const HighlightGeometry &shownGeometry() const { return m_shownGeometry; }
    const HighlightGeometry &nextGeometry() const { return m_nextGeometry; }
    // The geometry on screen now.
    HighlightGeometry displayedGeometry() const;
    double morphValue() const { return m_morph->value(); }
    int morphDurationMs() const { return int(m_morph->durationMicros() / 1000); }
    bool isMorphing() const { return m_morph->isAnimating(); }
    const QString &lastMigrationEvent() const { return m_lastMigrationEvent; }

private:
    void requestGeometry(const DisplayRanges &ranges, bool highlightsOn);
    void onLayoutKey(const QString &key, const HighlightGeometry &geometry);
    bool isListening() const;
    void repaint() const;

    ProviderContainerHandle m_container;
    const ScriptViewLayout &m_layout;
    CatchUpCursor &m_catchUp;
    ScriptViewFollowScroll &m_followScroll;
    ScriptViewDiagnostics &m_diagnostics;
    Services m_services;
    View m_view;
    AfterFrameCallbacks m_afterFrame;
    std::unique_ptr<LinearAnimation> m_morph;

    HighlightGeometry m_shownGeometry;
    HighlightGeometry m_nextGeometry;
    std::optional<QString> m_lastLayoutKey;
    QString m_highlightKey;
    int m_requestCounter = 0;
    qint64 m_lastForceCentreMicros = 0;
    bool m_forceCentreDone = false;
    qint64 m_lastForceCentreIndex = -1;
    bool m_styleBumpScheduled = false;
    QString m_lastMigrationEvent;
};
