#pragma once
// What the teleprompter's script view shows and how it reacts, apart from the widget that draws
// it (ui/DynamicTextView): the rendered focus and its catch-up sweep, the highlight geometry and
// its migration, the build and layout pass, follow-scroll dispatch, viewport reports, and the
// pointer, wheel and long-press gestures. All coordinates are the view's own, unmirrored.
// Parts with a job of their own: CatchUpCursor (the sweep to a result that jumped ahead),
// ScriptViewPointer (tap, drag or long press), ScriptViewScrollInput (wheel, touchpad and thumb
// as drags of the ScriptScrollPosition).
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
#include "teleprompter/scriptview/ScriptViewPointer.h"
#include "teleprompter/scriptview/ScriptViewScrollInput.h"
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

// What one layout pass worked with.
struct ScriptLayoutSnapshot {
    ScriptContent content;
    HighlightedText rootSpan;
    QSizeF size;
    QString layoutKey;
    double paddingTop = 0;
    QList<ParagraphRecord> records;
};

struct ScriptViewDiagnostics {
    int builds = 0;
    int layoutPasses = 0;
    int layoutKeyChanges = 0;
    int paragraphRelayouts = 0;
    int highlightMeasurements = 0;
    int followDispatches = 0;
    int appliedUpdates = 0;
    int stagedUpdates = 0;
    qint64 longestPassMicros = 0;
};

class ScriptViewModel
{
public:
    static constexpr int longPressMs = ScriptViewPointer::longPressMs;
    static constexpr double tapSlop = ScriptViewPointer::tapSlop;
    static constexpr int deferredReportMs = 180;
    static constexpr int scrollbarActivityMs = 800;
    static constexpr int stagedFocusDelayMs = 220;
    static constexpr int lineChangeHoldMs = 220;
    // The paragraphs out of view are laid out after the frame in slices of about this many
    // characters, each a turn of the event loop.
    static constexpr qint64 layoutSliceCharacters = 16'000;

    explicit ScriptViewModel(ProviderContainer &container, const ScriptViewInputs &inputs = {});
    // The view's disposal: sweep stopped, animations, follow controller, listeners and timers gone.
    ~ScriptViewModel();
    ScriptViewModel(const ScriptViewModel &) = delete;
    ScriptViewModel &operator=(const ScriptViewModel &) = delete;

    void setInputs(const ScriptViewInputs &inputs);
    const ScriptViewInputs &inputs() const { return m_inputs; }
    void setViewportSize(const QSizeF &size);
    QSizeF viewportSize() const { return m_size; }
    void setRepaintRequester(std::function<void()> repaint) { m_repaint = std::move(repaint); }
    // A state update: rebuild in the next frame.
    void markNeedsBuild();

    // ---- focus and catch-up ----
    const VisualFocusState &renderedFocus() const { return m_renderedFocus; }
    int focusEpoch() const { return m_focusEpoch; }
    const std::optional<VisualFocusState> &stagedFocus() const { return m_stagedFocus; }
    bool isCatchUpActive() const { return m_catchUp->isActive(); }
    int catchUpDurationMs() const { return m_catchUp->durationMs(); }
    double catchUpValue() const { return m_catchUp->value(); }
    bool isDragging() const { return m_dragging; }
    bool isDeferring() const { return m_deferring; }
    void setRenderedFocus(const VisualFocusState &focus);
    void applyFollowFocus(const VisualFocusState &focus, std::optional<int> revision, VisualFocusUpdateSource source);
    void startCatchUpCursor(const VisualFocusState &target, const CatchUpPacing &pacing);
    void stopCatchUpCursor(const QString &reason);
    void onListeningStopped();
    void resumeAfterSuspension();
    void applyStagedFocus();
    void clearFocusDeferral();
    void onDragEnd();
    void scheduleStagedViewFocus();

    // ---- highlight ----
    const HighlightGeometry &shownGeometry() const { return m_shownGeometry; }
    const HighlightGeometry &nextGeometry() const { return m_nextGeometry; }
    double morphValue() const { return m_morph->value(); }
    int morphDurationMs() const { return int(m_morph->durationMicros() / 1000); }
    bool isMorphing() const { return m_morph->isAnimating(); }
    // The geometry on screen now.
    HighlightGeometry displayedGeometry() const;
    std::optional<qint64> lineChangeHoldMicros() const { return m_lineChangeHold; }
    std::optional<HighlightGeometry> computeHighlightGeometry(const DisplayRanges &ranges, bool enabled) const;
    void migrateHighlight(const HighlightGeometry &geometry);
    bool isHighlightInReadingArea(const HighlightGeometry &geometry) const;
    void forceCenterOnViewportLoss(qint64 index, const QString &reason);
    void snapHighlightToFocus(const VisualFocusState &focus);
    const QString &lastMigrationEvent() const { return m_lastMigrationEvent; }

    // ---- follow scrolling ----
    ScrollFollowController *followController() const { return m_followController.get(); }
    std::optional<double> charScrollOffset(qint64 anchor) const;
    int recenterRequestCounter() const { return m_recenterRequestCounter; }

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
    std::optional<qint64> hitTestRenderedChar(const QPointF &position) const;
    std::optional<qint64> estimateCharAtPoint(const QPointF &position) const;

    // ---- viewport ----
    std::optional<ViewportCharRange> measureViewportRange() const;
    // Whether the reading area shows the scroll anchor (true when nothing is measured yet).
    bool isScrollAnchorShown(qint64 anchor) const;
    std::optional<ViewportCharRange> measureRenderedViewportRange() const;
    void scheduleViewportReport();
    const QString &lastViewportSkip() const { return m_lastViewportSkip; }

    // ---- what the widget draws ----
    bool hasText() const { return !m_content.rawText.isEmpty(); }
    const ScriptParagraphLayouts &paragraphs() const { return m_layouts; }
    const QList<ParagraphRecord> &paragraphRecords() const { return m_records; }
    const QList<StyledSpan> &spans() const { return m_spans; }
    const PrompterLayoutGeometry &geometry() const { return m_geometry; }
    const PrompterLayoutSpec &layoutSpec() const { return m_spec; }
    const QString &layoutKey() const { return m_layoutKey; }
    double scrollOffset() const { return m_position->pixels(); }
    double maxScrollExtent() const { return m_position->maxScrollExtent(); }
    ScriptScrollPosition &scrollPosition() { return *m_position; }
    ScrollController &scrollController() { return *m_scrollController; }
    // A paragraph's box in view coordinates.
    QRectF paragraphRect(int index) const;
    // The box of a keyed part: "dtv_content" (the viewport) or "dtv_paragraph_<i>" (a laid-out
    // paragraph), in view coordinates; none for other keys.
    std::optional<QRectF> boxForKey(const QString &key) const;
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
    template<class T>
    void set(const StateProvider<T> &provider, T value)
    {
        if (ProviderContainer *container = m_container.get())
            container->notifier(provider)->setState(std::move(value));
    }
    template<class P>
    typename P::ValueType get(const P &provider) const
    {
        return m_container->read(provider);
    }
    bool mounted() const { return !m_disposed && m_container; }
    // A debug line of the view (tag "Teleprompter"); "locked=.. partial=.. predicted=..".
    static void debugLine(const QString &line);
    static QString focusText(const VisualFocusState &focus);
    void clearStagedFocus();
    bool isListening() const;
    QString speechLanguage() const;
    bool schedulerIdleOrPostFrame() const;
    void afterFrame(std::function<void()> callback);
    void flushRenderedFocus();
    void showFocus(const VisualFocusState &focus);
    void showCatchUpStep(const VisualFocusState &focus);
    void runScriptLayoutPass();
    void layOutWhatShows(qint64 anchor);
    void scheduleLayoutSlice();
    void handleLayoutKeyChange(const QString &key, const HighlightGeometry &geometry);
    void requestHighlightGeometry(const DisplayRanges &ranges, bool highlightsOn);
    void dispatchFollowScroll(qint64 anchor, bool immediate, int counter);
    void followScrollRequest(qint64 anchor, bool immediate);
    void requestViewportReportIfNeeded();
    void reportViewportAfterFrame();
    void onScrollNotification(const ScrollNotification &notification);
    void confirmUserDrag();
    void scheduleDeferredViewportReport();
    void cancelDeferredViewportReport();
    void onDeferredViewportReport();
    void finishUserScroll();
    void reportManualViewport();
    void updateScrollExtent();
    VoiceFollowController *followControllerService() const;

    // The frames, clock and timers are shared and may call back after the container has gone.
    ProviderContainerHandle m_container;
    std::shared_ptr<FrameScheduler> m_frames;
    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<TimerScheduler> m_timers;
    std::shared_ptr<ScrollController> m_scrollController;
    std::unique_ptr<ScriptScrollPosition> m_position;
    std::unique_ptr<ScriptViewScrollInput> m_scrollInput;
    std::shared_ptr<Alive> m_alive = std::make_shared<Alive>();
    bool m_disposed = false;
    ScriptViewInputs m_inputs;
    QSizeF m_size;
    std::function<void()> m_repaint;
    bool m_dirty = true;

    // focus
    VisualFocusState m_renderedFocus;
    int m_focusEpoch = 0;
    std::optional<VisualFocusState> m_stagedFocus;
    std::optional<VisualFocusUpdateSource> m_stagedSource;
    std::optional<int> m_stagedRevision;
    bool m_dragging = false;
    bool m_deferring = false;
    std::unique_ptr<Timer> m_deferralTimer;
    std::unique_ptr<CatchUpCursor> m_catchUp;
    std::unique_ptr<LinearAnimation> m_morph;
    std::optional<VisualFocusState> m_pendingRenderedFocus;
    bool m_flushScheduled = false;

    // layout pass
    ScriptContent m_content;
    PrompterLayoutSpec m_spec;
    PrompterLayoutGeometry m_geometry;
    std::shared_ptr<ScriptTextLayoutCache> m_layoutCache;
    std::unique_ptr<ScrollFollowController> m_followController;
    int m_lastStyleCounter = 0;
    bool m_wasListening = false;
    qint64 m_lastScrollAnchor = -1;
    int m_recenterRequestCounter = 0;
    int m_highlightRequestCounter = 0;
    std::optional<QString> m_lastLayoutKey;
    QString m_highlightKey;
    std::optional<ScriptLayoutSnapshot> m_snapshot;
    QString m_layoutKey;
    QString m_laidOutKey;
    QList<ParagraphRecord> m_records;
    QList<StyledSpan> m_spans;
    ScriptParagraphLayouts m_layouts;
    std::unique_ptr<Timer> m_layoutSliceTimer;
    ProgressMarker m_marker;
    HighlightGeometry m_shownGeometry;
    HighlightGeometry m_nextGeometry;
    std::optional<qint64> m_lineChangeHold;
    std::unique_ptr<Timer> m_holdTimer;
    qint64 m_lastForceCentreMicros = 0;
    bool m_forceCentreDone = false;
    qint64 m_lastForceCentreIndex = -1;
    bool m_styleBumpScheduled = false;
    QString m_lastMigrationEvent;

    // gestures and viewport
    std::unique_ptr<ScriptViewPointer> m_pointer;
    bool m_userScrolled = false;
    std::optional<qint64> m_dragStartMicros;
    std::unique_ptr<Timer> m_deferredReportTimer;
    bool m_scrollbarActive = false;
    std::unique_ptr<Timer> m_scrollbarTimer;
    qint64 m_lastReportedStart = -1;
    qint64 m_lastReportedEnd = -1;
    std::optional<QString> m_lastMeasuredLayoutKey;
    QString m_lastViewportSkip;

    ScriptViewDiagnostics m_diagnostics;
    std::vector<ProviderSubscription> m_subscriptions;
};
