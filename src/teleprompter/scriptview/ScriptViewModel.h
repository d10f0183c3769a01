#pragma once
// What the teleprompter's script view shows and how it reacts, apart from the widget that draws
// it (ui/DynamicTextView). It runs the build in the frame, turns the reader's input into scroll
// notifications and drags, and composes the parts that do the rest, each with a job of its own:
// - ScriptViewFocus: the focus shown (at once, staged while the reader drags or browses, dropped
//   as stale, or swept to);
// - ScriptViewLayout: the build's layout pass and where text is on screen;
// - ScriptViewHighlight: the predicted span's rectangles and their changes;
// - ScriptViewFollowScroll: whether and how the reading line follows after a pass;
// - ScriptViewportReporter: what the reading area shows, told to voice follow;
// - CatchUpCursor: the sweep to a result that jumped ahead;
// - ScriptViewPointer and ScriptViewScrollInput: tap, drag and long press; wheel, touchpad and
//   thumb as drags of the ScriptScrollPosition.
// All coordinates are the view's own, unmirrored.
//
// Frames: a state update marks the model dirty and asks for a frame; in the frame's persistent
// phase the model runs its build and layout pass and asks the widget to repaint. Highlight
// measurement, follow scrolls, viewport reports and the rendered-focus flush run after frames.
//
//   ScriptViewModel model(container);     model.setViewportSize({1000, 800});
//   model.setRepaintRequester([w] { w->update(); });
#include "alignment/VisualFocusState.h"
#include "core/Clock.h"
#include "core/FrameScheduler.h"
#include "core/ProviderContainerHandle.h"
#include "core/Providers.h"
#include "core/Timers.h"
#include "settings/TextMirrorMode.h"
#include "speech/decoder/SpeechEnums.h"
#include "teleprompter/follow/FollowOutcome.h"
#include "teleprompter/follow/ViewportCharRange.h"
#include "teleprompter/layout/DisplayRanges.h"
#include "teleprompter/layout/HighlightSpans.h"
#include "teleprompter/layout/PrompterLayoutGeometry.h"
#include "teleprompter/layout/ScriptParagraphLayouts.h"
#include "teleprompter/layout/ScriptParagraphs.h"
#include "teleprompter/scriptview/CatchUpCursor.h"
#include "teleprompter/scriptview/CatchUpPacing.h"
#include "teleprompter/scriptview/HighlightGeometry.h"
#include "teleprompter/scriptview/ProgressMarker.h"
#include "teleprompter/scriptview/ScriptScrollPosition.h"
#include "teleprompter/scriptview/ScriptViewDiagnostics.h"
#include "teleprompter/scriptview/ScriptViewFocus.h"
#include "teleprompter/scriptview/ScriptViewFollowScroll.h"
#include "teleprompter/scriptview/ScriptViewHighlight.h"
#include "teleprompter/scriptview/ScriptViewLayout.h"
#include "teleprompter/scriptview/ScriptViewPointer.h"
#include "teleprompter/scriptview/ScriptViewScrollInput.h"
#include "teleprompter/scriptview/ScriptViewportReporter.h"
#include "teleprompter/scroll/LinearAnimation.h"
#include "teleprompter/scroll/ScriptTextLayoutCache.h"
#include "teleprompter/scroll/ScrollController.h"
#include "teleprompter/scroll/ScrollFollowController.h"

#include <QSizeF>
#include <memory>
#include <optional>

class VoiceFollowController;

// The script view's scroll controller, one per engine (offset 0 until a view attaches).
extern const Provider<std::shared_ptr<ScrollController>> scrollControllerProvider;

struct ScriptViewInputs {
    PrompterTextStyle textStyle;
    bool chromeVisible = true;
    bool transparentBackground = false;
    bool progressMarkerShown = true;
    TextMirrorMode mirrorMode = TextMirrorMode::off;

    friend bool operator==(const ScriptViewInputs &, const ScriptViewInputs &) = default;
};

class ScriptViewModel
{
public:
    static constexpr int longPressMs = ScriptViewPointer::longPressMs;
    static constexpr double tapSlop = ScriptViewPointer::tapSlop;
    static constexpr int deferredReportMs = ScriptViewportReporter::deferredReportMs;
    static constexpr int scrollbarActivityMs = 800;
    static constexpr int stagedFocusDelayMs = ScriptViewFocus::stagedFocusDelayMs;
    static constexpr int lineChangeHoldMs = ScriptViewHighlight::lineChangeHoldMs;

    explicit ScriptViewModel(ProviderContainer &container, const ScriptViewInputs &inputs = {});
    // The view's disposal: sweep stopped, animations, follow controller, listeners and timers gone.
    ~ScriptViewModel();
    ScriptViewModel(const ScriptViewModel &) = delete;
    ScriptViewModel &operator=(const ScriptViewModel &) = delete;

    void setInputs(const ScriptViewInputs &inputs);
    const ScriptViewInputs &inputs() const { return m_inputs; }
    void setViewportSize(const QSizeF &size);
    QSizeF viewportSize() const { return m_layout->viewportSize(); }
    void setRepaintRequester(std::function<void()> repaint) { m_repaint = std::move(repaint); }
    // A state update: rebuild in the next frame.
    void markNeedsBuild();

    // ---- focus and catch-up ----
    const VisualFocusState &renderedFocus() const { return m_focus->rendered(); }
    int focusEpoch() const { return m_focus->epoch(); }
    const std::optional<VisualFocusState> &stagedFocus() const { return m_focus->staged(); }
    bool isCatchUpActive() const { return m_catchUp->isActive(); }
    int catchUpDurationMs() const { return m_catchUp->durationMs(); }
    double catchUpValue() const { return m_catchUp->value(); }
    bool isDragging() const { return m_focus->isDragging(); }
    bool isDeferring() const { return m_focus->isDeferring(); }
    void setRenderedFocus(const VisualFocusState &focus) { m_focus->setRenderedFocus(focus); }
    void applyFollowFocus(const VisualFocusState &focus, std::optional<int> revision, VisualFocusUpdateSource source)
    {
        m_focus->applyFollowFocus(focus, revision, source);
    }
    void startCatchUpCursor(const VisualFocusState &target, const CatchUpPacing &pacing)
    {
        m_focus->startCatchUpCursor(target, pacing);
    }
    void stopCatchUpCursor(const QString &reason) { m_catchUp->stop(reason); }
    void onListeningStopped() { m_focus->onListeningStopped(); }
    void resumeAfterSuspension() { m_focus->resumeAfterSuspension(); }
    void applyStagedFocus() { m_focus->applyStagedFocus(); }
    void clearFocusDeferral() { m_focus->clearFocusDeferral(); }
    void onDragEnd() { m_focus->onDragEnd(); }
    void scheduleStagedViewFocus() { m_focus->scheduleStagedViewFocus(); }

    // ---- highlight ----
    const HighlightGeometry &shownGeometry() const { return m_highlight->shownGeometry(); }
    const HighlightGeometry &nextGeometry() const { return m_highlight->nextGeometry(); }
    double morphValue() const { return m_highlight->morphValue(); }
    int morphDurationMs() const { return m_highlight->morphDurationMs(); }
    bool isMorphing() const { return m_highlight->isMorphing(); }
    // The geometry on screen now.
    HighlightGeometry displayedGeometry() const { return m_highlight->displayedGeometry(); }
    std::optional<qint64> lineChangeHoldMicros() const { return m_followScroll->holdMicros(); }
    std::optional<HighlightGeometry> computeHighlightGeometry(const DisplayRanges &ranges, bool enabled) const
    {
        return m_highlight->computeGeometry(ranges, enabled);
    }
    void migrateHighlight(const HighlightGeometry &geometry) { m_highlight->migrate(geometry); }
    bool isHighlightInReadingArea(const HighlightGeometry &geometry) const
    {
        return m_highlight->isInReadingArea(geometry);
    }
    void forceCenterOnViewportLoss(qint64 index, const QString &reason)
    {
        m_highlight->forceCenterOnViewportLoss(index, reason);
    }
    void snapHighlightToFocus(const VisualFocusState &focus) { m_highlight->snapToFocus(focus); }
    const QString &lastMigrationEvent() const { return m_highlight->lastMigrationEvent(); }

    // ---- follow scrolling ----
    ScrollFollowController *followController() const { return m_followScroll->controller(); }
    std::optional<double> charScrollOffset(qint64 anchor) const { return m_layout->charScrollOffset(anchor); }
    int recenterRequestCounter() const { return m_followScroll->requestCounter(); }

    // ---- gestures (positions in view coordinates, unmirrored) ----
    void onPointerDown(const QPointF &position);
    void onPointerMove(const QPointF &position);
    // True for a tap: no drag, no long press and no movement beyond 18 px.
    bool onPointerUp();
    // A wheel or touchpad event: phase as Qt gives it, pixels toward the script's end.
    void onWheel(Qt::ScrollPhase phase, double deltaPixels, const QPointF &position);
    // The scrollbar thumb dragged to a new offset.
    void onThumbDrag(double offset, bool finished);
    void onScriptLongPress(const QPointF &position);
    void longPressSync(const QPointF &position);
    std::optional<qint64> hitTestRenderedChar(const QPointF &position) const
    {
        return m_layout->hitTestRenderedChar(position);
    }
    std::optional<qint64> estimateCharAtPoint(const QPointF &position) const
    {
        return m_layout->estimateCharAtPoint(position);
    }

    // ---- viewport ----
    std::optional<ViewportCharRange> measureViewportRange() const { return m_layout->measureViewportRange(); }
    // Whether the reading area shows the scroll anchor (true when nothing is measured yet).
    bool isScrollAnchorShown(qint64 anchor) const { return m_followScroll->isAnchorShown(anchor); }
    std::optional<ViewportCharRange> measureRenderedViewportRange() const
    {
        return m_layout->measureRenderedViewportRange();
    }
    void scheduleViewportReport() { m_reporter->scheduleReport(); }
    const QString &lastViewportSkip() const { return m_reporter->lastSkip(); }

    // ---- what the widget draws ----
    bool hasText() const { return !m_layout->content().rawText.isEmpty(); }
    const ScriptParagraphLayouts &paragraphs() const { return m_layout->paragraphs(); }
    const QList<ParagraphRecord> &paragraphRecords() const { return m_layout->records(); }
    const QList<StyledSpan> &spans() const { return m_layout->spans(); }
    const PrompterLayoutGeometry &geometry() const { return m_layout->geometry(); }
    const PrompterLayoutSpec &layoutSpec() const { return m_layout->spec(); }
    const QString &layoutKey() const { return m_layout->layoutKey(); }
    double scrollOffset() const { return m_position->pixels(); }
    double maxScrollExtent() const { return m_position->maxScrollExtent(); }
    ScriptScrollPosition &scrollPosition() { return *m_position; }
    ScrollController &scrollController() { return *m_scrollController; }
    // A paragraph's box in view coordinates.
    QRectF paragraphRect(int index) const { return m_layout->paragraphRect(index); }
    // The box of a keyed part: "dtv_content" (the viewport) or "dtv_paragraph_<i>" (a laid-out
    // paragraph), in view coordinates; none for other keys.
    std::optional<QRectF> boxForKey(const QString &key) const { return m_layout->boxForKey(key); }
    bool isScrollbarVisible() const { return m_inputs.chromeVisible || m_scrollbarActive; }
    const ProgressMarker &progressMarker() const { return m_marker; }
    qint64 nowMicros() const { return m_clock->monotonicMicros(); }
    const ScriptViewDiagnostics &diagnostics() const { return m_diagnostics; }
    FrameScheduler &frames() { return *m_frames; }

    // The build and layout pass (the persistent frame phase runs it when dirty).
    void buildDynamicTextView();

private:
    struct Alive {
    };
    template<class P>
    typename P::ValueType get(const P &provider) const
    {
        return m_container->read(provider);
    }
    bool mounted() const { return !m_disposed && m_container; }
    void repaint() const;
    bool isListening() const;
    void runScriptLayoutPass(ScriptContent content);
    void setUserScrolling(bool scrolling);
    void onScrollNotification(const ScrollNotification &notification);
    void confirmUserDrag();

    // The frames, clock and timers are shared and may call back after the container has gone.
    ProviderContainerHandle m_container;
    std::shared_ptr<FrameScheduler> m_frames;
    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<TimerScheduler> m_timers;
    std::shared_ptr<ScrollController> m_scrollController;
    std::weak_ptr<VoiceFollowController> m_voiceFollow;
    // Counted by the parts below, which it outlives.
    ScriptViewDiagnostics m_diagnostics;
    std::unique_ptr<ScriptScrollPosition> m_position;
    std::unique_ptr<ScriptViewScrollInput> m_scrollInput;
    std::shared_ptr<Alive> m_alive = std::make_shared<Alive>();
    bool m_disposed = false;
    ScriptViewInputs m_inputs;
    std::function<void()> m_repaint;
    bool m_dirty = true;

    // The parts, each after those it holds.
    std::unique_ptr<CatchUpCursor> m_catchUp;
    std::unique_ptr<ScriptViewLayout> m_layout;
    std::unique_ptr<ScriptViewFollowScroll> m_followScroll;
    std::unique_ptr<ScriptViewHighlight> m_highlight;
    std::unique_ptr<ScriptViewFocus> m_focus;
    std::unique_ptr<ScriptViewportReporter> m_reporter;
    std::unique_ptr<ScriptViewPointer> m_pointer;

    // build
    int m_lastStyleCounter = 0;
    bool m_wasListening = false;
    ProgressMarker m_marker;

    // the scroll bar shown while the view scrolls
    bool m_scrollbarActive = false;
    std::unique_ptr<Timer> m_scrollbarTimer;

    std::vector<ProviderSubscription> m_subscriptions;
};
