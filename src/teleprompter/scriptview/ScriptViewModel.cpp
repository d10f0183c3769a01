// The script view's construction, inputs and frames, the build and layout pass, the reader's
// hands on it (pointer, wheel and thumb, drags, the scroll bar while it scrolls, long-press sync)
// and its disposal.
#include "teleprompter/scriptview/ScriptViewModel.h"

#include "core/FrameSchedulerProvider.h"
#include "core/Log.h"
#include "settings/SettingsStore.h"
#include "speech/session/RecognizerProviders.h"
#include "speech/session/SpeechProvider.h"
#include "teleprompter/follow/FollowLogText.h"
#include "teleprompter/follow/FollowProviders.h"
#include "teleprompter/follow/SentenceBoundaries.h"
#include "teleprompter/follow/VoiceFollowController.h"
#include "teleprompter/scroll/ScrollFollowDiagnostics.h"

#include <QElapsedTimer>
#include <algorithm>

const Provider<std::shared_ptr<ScrollController>>
    scrollControllerProvider([](ProviderRef &) { return std::make_shared<ScrollController>(); },
                             "scrollControllerProvider");

void ScriptViewModel::repaint() const
{
    // The callback may be unset, and then a repaint does nothing.
    if (m_repaint)
        m_repaint();
}

ScriptViewModel::ScriptViewModel(ProviderContainer &container, const ScriptViewInputs &inputs)
    : m_container(container), m_frames(container.read(frameSchedulerProvider)),
      m_clock(container.read(speechClockProvider)), m_timers(container.read(speechTimerSchedulerProvider)),
      m_scrollController(container.read(scrollControllerProvider)),
      m_voiceFollow(container.read(voiceFollowControllerProvider)), m_inputs(inputs)
{
    m_position = std::make_unique<ScriptScrollPosition>(*m_frames, m_clock);
    m_scrollInput = std::make_unique<ScriptViewScrollInput>(*m_position);
    // The handler uses parts that are created further down, so no notification may arrive before
    // the constructor has finished.
    m_position->setNotificationListener([this](const ScrollNotification &n) { onScrollNotification(n); });
    m_position->setOnPixelsChanged([this] { repaint(); });
    // The controller comes from the container and may already serve another position, in which
    // case this view leaves it alone.
    if (!m_scrollController->hasClients())
        m_scrollController->attach(m_position.get());

    // The parts are created in the order of their references: each one takes the earlier ones by
    // reference. The callbacks reach m_focus through this view because it is created later, so no
    // part may call them from its constructor.
    m_catchUp = std::make_unique<CatchUpCursor>(
        *m_frames, CatchUpCursor::View{[this]() -> const VisualFocusState & { return m_focus->rendered(); },
                                       [this](const VisualFocusState &focus) { m_focus->showCatchUpStep(focus); },
                                       [this] { return mounted(); }});
    m_layout = std::make_unique<ScriptViewLayout>(
        *m_position, m_timers,
        std::make_shared<ScriptTextLayoutCache>(m_clock, container.read(scriptLayoutDiagnosticsProvider)),
        m_diagnostics, [this] { repaint(); });
    m_followScroll = std::make_unique<ScriptViewFollowScroll>(
        container, *m_layout,
        ScriptViewFollowScroll::Services{m_scrollController, m_frames, m_timers, m_clock, m_voiceFollow}, m_diagnostics,
        [this] { return m_focus->rendered().partialEndIndex; });
    m_highlight = std::make_unique<ScriptViewHighlight>(
        container, *m_layout, *m_catchUp, *m_followScroll, m_diagnostics,
        ScriptViewHighlight::Services{m_frames, m_clock, m_scrollController},
        ScriptViewHighlight::View{[this] { return m_focus->isDragging(); }, [this] { repaint(); },
                                  [this] { m_focus->finishSweep(); }});
    m_focus = std::make_unique<ScriptViewFocus>(
        container, *m_catchUp, m_diagnostics, ScriptViewFocus::Services{m_frames, m_timers, m_voiceFollow},
        ScriptViewFocus::View{[this] { markNeedsBuild(); },
                              [this](const VisualFocusState &focus) { m_highlight->snapToFocus(focus); },
                              [this](bool scrolling) { setUserScrolling(scrolling); }});
    m_reporter = std::make_unique<ScriptViewportReporter>(
        container, *m_layout, *m_position, *m_followScroll,
        ScriptViewportReporter::Services{m_frames, m_timers, m_scrollController, m_voiceFollow},
        [this] { onDragEnd(); });
    m_pointer = std::make_unique<ScriptViewPointer>(m_timers, [this](const QPointF &at) { onScriptLongPress(at); });

    // The destructor does not unregister the frame callback. The callback holds a weak token
    // instead, and does nothing once m_alive has been reset.
    std::weak_ptr<Alive> alive = m_alive;
    m_frames->addPersistentFrameCallback([this, alive](qint64) {
        if (alive.expired())
            return;
        // Read before the build, so it tells whether the marker was already moving. A movement
        // that the build itself starts asks for its frame in runScriptLayoutPass.
        const bool markerMoving = m_marker.isAnimating(nowMicros());
        if (!m_dirty && !markerMoving)
            return;
        if (m_dirty)
            buildDynamicTextView();
        // Each frame of a moving marker asks for the next one, so the movement runs on repaints
        // without a new build.
        if (markerMoving)
            m_frames->scheduleFrame();
        repaint();
    });

    m_subscriptions.push_back(
        container.listen(speechRecognitionStateProvider, [this](const SpeechRecognitionState &previous,
                                                                const SpeechRecognitionState &next) {
            // Only the step out of listening counts here; a change between two other states just
            // asks for a build.
            if (previous == SpeechRecognitionState::listening && next != SpeechRecognitionState::listening)
                onListeningStopped();
            markNeedsBuild();
        }));
    m_subscriptions.push_back(
        container.listen(autoFollowSuspendedProvider, [this](const bool &previous, const bool &next) {
            // Acts on the end of a suspension, not on its start.
            if (previous && !next)
                resumeAfterSuspension();
            markNeedsBuild();
        }));
    m_subscriptions.push_back(
        container.listen(visualFocusProvider, [this](const VisualFocusState &, const VisualFocusState &next) {
            // The revision and the source are read at the moment of the callback, so they have to
            // be up to date by the time the focus changes.
            applyFollowFocus(next, get(visualFocusRevisionProvider), get(visualFocusSourceProvider));
        }));
    // Watched by the build.
    m_subscriptions.push_back(
        container.listen(preparedScriptProvider, [this](const std::optional<ScriptContent> &,
                                                        const std::optional<ScriptContent> &) { markNeedsBuild(); }));
    m_subscriptions.push_back(container.listen(effectiveSpeechLanguageProvider,
                                               [this](const QString &, const QString &) { markNeedsBuild(); }));
    m_subscriptions.push_back(
        container.listen(settingsProvider, [this](const AppSettings &, const AppSettings &) { markNeedsBuild(); }));
    m_subscriptions.push_back(
        container.listen(styleChangeCounterProvider, [this](const int &, const int &) { markNeedsBuild(); }));
    m_subscriptions.push_back(
        container.listen(highlightsActivatedProvider, [this](const bool &, const bool &) { markNeedsBuild(); }));
    // Asks for the first build, so that the view need not wait for an input or a provider to
    // change.
    markNeedsBuild();
}

// Takes the view down from the parts inwards: the catch-up cursor stops while the focus it drives
// still exists, the subscriptions go before the focus and the reporter are disposed, and the
// position loses its callbacks before it is detached, so the detaching cannot call back into a
// view that is going away.
ScriptViewModel::~ScriptViewModel()
{
    // disposeScriptView
    stopCatchUpCursor(QStringLiteral("dispose"));
    m_catchUp->dispose();
    m_highlight->dispose();
    m_followScroll->dispose();
    m_subscriptions.clear();
    m_focus->dispose();
    m_reporter->dispose();
    m_scrollbarTimer.reset();
    m_pointer->release(false); // no long press after this
    // From here on markNeedsBuild and onScrollNotification return at once.
    m_disposed = true;
    m_alive.reset();
    m_position->setNotificationListener({});
    m_position->setOnPixelsChanged({});
    // Detaches only its own position; the controller may be holding another one.
    if (m_scrollController->position() == m_position.get())
        m_scrollController->detach(m_position.get());
}

void ScriptViewModel::setInputs(const ScriptViewInputs &inputs)
{
    if (inputs == m_inputs)
        return;
    const bool chromeChanged = inputs.chromeVisible != m_inputs.chromeVisible;
    m_inputs = inputs;
    // The scroll bar's timer does nothing when it runs out while the chrome is visible, so the
    // flag is still set then. Hiding the chrome afterwards has to clear it here; a timer that is
    // still running will clear it itself.
    if (chromeChanged && !m_inputs.chromeVisible && m_scrollbarTimer && !m_scrollbarTimer->isActive())
        m_scrollbarActive = false;
    markNeedsBuild();
}

void ScriptViewModel::setViewportSize(const QSizeF &size)
{
    if (size == m_layout->viewportSize())
        return;
    m_layout->setViewportSize(size);
    markNeedsBuild();
}

void ScriptViewModel::markNeedsBuild()
{
    if (m_disposed)
        return;
    // Only marks and asks for a frame, so several changes before the next frame share one build.
    m_dirty = true;
    m_frames->scheduleFrame();
}

bool ScriptViewModel::isListening() const
{
    return get(speechRecognitionStateProvider) == SpeechRecognitionState::listening;
}

void ScriptViewModel::buildDynamicTextView()
{
    // Cleared before the work, so that a change made during the build marks the view again and
    // gets a build of its own.
    m_dirty = false;
    ++m_diagnostics.builds;
    const std::optional<ScriptContent> prepared = get(preparedScriptProvider);
    const int styleCounter = get(styleChangeCounterProvider);
    const VisualFocusState visual = get(visualFocusProvider);
    const bool styleChanged = styleCounter != m_lastStyleCounter;
    // m_lastStyleCounter is left as it is here, because runScriptLayoutPass compares it once more
    // and must still see the change.
    if (styleChanged && m_focus->rendered() != visual)
        m_focus->forceTo(visual);
    ScriptContent content = prepared.value_or(ScriptContent{});
    if (content.rawText.isEmpty()) {
        m_layout->clear();
        // An empty script never reaches the layout pass, so the counter is brought up to date
        // here; otherwise the old change would count as new when text arrives.
        m_lastStyleCounter = styleCounter;
        return;
    }
    // Comes before the pass, which reads the follow scroll's last anchor and hands it the outcome
    // at the end.
    m_followScroll->prepare(m_inputs.textStyle);
    runScriptLayoutPass(std::move(content));
}

// One pass from focus to screen: it works out the display ranges and the spans, lays out the text,
// and then tells the reporter, the marker, the highlight and the follow scroll, in that order.
// They come after layOut because they work from its paragraphs.
void ScriptViewModel::runScriptLayoutPass(ScriptContent content)
{
    QElapsedTimer passTimer;
    passTimer.start();
    const PrompterTextStyle &style = m_inputs.textStyle;
    const bool listening = isListening();
    const QString language = get(effectiveSpeechLanguageProvider);
    // A copy, so the whole pass works with one focus even if stopping the catch-up cursor below
    // changes the rendered one.
    const VisualFocusState rendered = m_focus->rendered();
    const int styleCounter = get(styleChangeCounterProvider);
    const bool styleChanged = styleCounter != m_lastStyleCounter;

    // A focus past the start keeps the highlight on after listening has ended.
    const bool highlightsOn =
        listening || get(highlightsActivatedProvider) || rendered.lockedCharIndex > 0 || rendered.partialEndIndex > 0;
    const bool listeningStarted = listening && !m_wasListening;
    const qint64 textLength = content.rawText.size();
    // Worked out before m_wasListening and m_lastStyleCounter move on, and before the follow
    // scroll gets this pass's anchor, because it compares this pass with the previous one.
    const bool idleReset =
        isIdleResetToTop(listeningStarted, listening, std::clamp<qint64>(rendered.partialEndIndex, 0, textLength),
                         m_followScroll->lastAnchor(), styleChanged, highlightsOn);
    m_wasListening = listening;
    m_lastStyleCounter = styleCounter;
    if (!listening && m_catchUp->isActive())
        stopCatchUpCursor(QStringLiteral("not_listening"));

    const DisplayRanges ranges = computeDisplayRanges(rendered, language, content.rawText, textLength);
    // With the highlight off the anchor is the plain end of the partial range.
    const qint64 anchor = highlightsOn ? ranges.scrollAnchor : ranges.partialEnd;
    QList<StyledSpan> spans = buildHighlightSpans(style, content, rendered, highlightsOn, language);
    // The content is moved away here, so whatever needs its text, such as the ranges and the
    // spans, has to be computed above.
    m_layout->layOut({std::move(content), style, m_inputs.chromeVisible, layoutSpecFromSettings(get(settingsProvider)),
                      std::move(spans)},
                     anchor);
    m_reporter->afterLayoutPass();

    const QList<ParagraphRecord> &records = m_layout->records();
    m_marker.setState(int(records.size()),
                      currentParagraphIndex(records, rendered.lockedCharIndex, rendered.partialEndIndex), nowMicros());
    // The frame callback looked at the marker before this build, so a movement started just now
    // needs its own request.
    if (m_marker.isAnimating(nowMicros()))
        m_frames->scheduleFrame();

    m_highlight->afterLayoutPass(m_layout->layoutKey(), ranges, highlightsOn);
    m_followScroll->afterLayoutPass({anchor, listening, listeningStarted, styleChanged, idleReset});
    // Nanoseconds become microseconds: 2,500,000 is kept as 2,500. Slices that the timer lays out
    // later are not part of the figure.
    m_diagnostics.longestPassMicros = std::max(m_diagnostics.longestPassMicros, passTimer.nsecsElapsed() / 1000);
}

// ---- pointer ----

void ScriptViewModel::onPointerDown(const QPointF &position)
{
    // A new press cancels the waiting report, so that none goes out on the strength of the
    // previous gesture while the reader is touching the view.
    m_pointer->press(position);
    m_reporter->cancelDeferredReport();
    m_focus->clearFocusDeferral();
}

void ScriptViewModel::onPointerMove(const QPointF &position)
{
    m_pointer->move(position);
}

bool ScriptViewModel::onPointerUp()
{
    const ScriptViewPointer::Release release = m_pointer->release(m_focus->isDragging());
    if (!release.wasActive)
        return false;
    // Without a confirmed drag the follow controller is freed at once. After a drag the flag is
    // not cleared here; a deferred report is scheduled instead, provided a pass has left a
    // snapshot to measure.
    if (!m_focus->isDragging()) {
        if (ScrollFollowController *scroll = m_followScroll->controller())
            scroll->setUserScrolling(false);
    } else if (m_layout->snapshot()) {
        m_reporter->scheduleDeferredReport();
    }
    return release.tap;
}

// ---- wheel and thumb as scroll notifications ----

void ScriptViewModel::onWheel(Qt::ScrollPhase phase, double deltaPixels, const QPointF &position)
{
    // Goes through m_scrollInput to the position, whose notifications come back to
    // onScrollNotification, so the wheel shares the handling of the other scrolls.
    m_scrollInput->onWheel(phase, deltaPixels, position);
}

void ScriptViewModel::onThumbDrag(double offset, bool finished)
{
    m_scrollInput->onThumbDrag(offset, finished);
}

// Sorts each scroll movement into the reader's own, the motion that follows it, or any other, and
// picks the report to match. The follow controller hears of the notification first, before this
// view changes its own state.
void ScriptViewModel::onScrollNotification(const ScrollNotification &notification)
{
    if (m_disposed)
        return;
    ScrollFollowController *scroll = m_followScroll->controller();
    if (scroll)
        scroll->onFollowScrollNotification(notification);
    // A pointer that is down but has not moved does not count, so resting a finger on text that
    // scrolls by itself is not taken for a drag.
    const bool userDriven = notification.dragDetails.has_value() || (m_pointer->isDown() && m_pointer->hasMoved());
    using Kind = ScrollNotification::Kind;
    if (notification.kind == Kind::start || notification.kind == Kind::update) {
        if (userDriven) {
            // Has to come before the new report is scheduled, because confirmUserDrag cancels the
            // waiting one.
            confirmUserDrag();
            m_reporter->markUserScrolled();
            m_reporter->scheduleDeferredReport();
        } else if (m_focus->isDragging() || m_reporter->hasUserScrolled()) {
            // Movement after the reader's drag, such as a fling, replaces the waiting report with
            // a new one on each notification.
            m_reporter->cancelDeferredReport();
            if (m_focus->isDragging() && scroll)
                scroll->setUserScrolling(true);
            m_reporter->scheduleDeferredReport();
        } else if (notification.kind == Kind::update && !m_pointer->isDown()) {
            // Movement without a drag is reported in the ordinary way, on updates only and not
            // while the pointer is down.
            m_reporter->scheduleReport();
        }
        if (!m_scrollbarActive) {
            m_scrollbarActive = true;
            repaint();
        }
        return;
    }
    // End.
    if (!m_pointer->isDown()) {
        if (m_focus->isDragging() || m_reporter->hasUserScrolled())
            m_reporter->scheduleDeferredReport();
    } else {
        // The pointer is still down and the drag may go on, so the report waits for onPointerUp,
        // and the follow controller is told again that the reader is scrolling.
        m_reporter->cancelDeferredReport();
        if (m_focus->isDragging() && scroll)
            scroll->setUserScrolling(true);
    }
    std::weak_ptr<Alive> alive = m_alive;
    m_scrollbarTimer = m_timers->singleShot(scrollbarActivityMs, [this, alive] {
        // With the chrome visible the scroll bar stays marked active; setInputs clears it when the
        // chrome is hidden.
        if (alive.expired() || m_inputs.chromeVisible)
            return;
        m_scrollbarActive = false;
        repaint();
    });
}

void ScriptViewModel::confirmUserDrag()
{
    m_reporter->cancelDeferredReport();
    m_focus->confirmDrag();
}

void ScriptViewModel::setUserScrolling(bool scrolling)
{
    // The controller may not exist, and then there is nothing to tell.
    if (ScrollFollowController *scroll = m_followScroll->controller())
        scroll->setUserScrolling(scrolling);
}

// ---- long press ----

void ScriptViewModel::onScriptLongPress(const QPointF &position)
{
    const bool dragging = m_focus->isDragging();
    const bool deferring = m_focus->isDeferring();
    // A press that has moved, or one during a drag or while the focus is still deferred after it,
    // is part of scrolling and must not move the reading position.
    if (m_pointer->hasMoved() || dragging || deferring) {
        logDebug(QStringLiteral("[长按同步] 忽略 moved=%1 dragging=%2 deferring=%3")
                     .arg(boolText(m_pointer->hasMoved()), boolText(dragging), boolText(deferring)),
                 teleprompterLogTag);
        return;
    }
    longPressSync(position);
}

// Moves the reading position to the sentence under the point: it finds the character, goes back to
// the sentence start, syncs the follow controller and shows the resulting focus.
void ScriptViewModel::longPressSync(const QPointF &position)
{
    // The waiting report and the focus's drag state are ended first, so that nothing left from an
    // earlier scroll acts after the sync.
    m_reporter->cancelDeferredReport();
    m_focus->endForSync();
    QString hit = QStringLiteral("rendered");
    // The laid-out paragraphs answer whenever there is at least one, as they fall back to the
    // nearest; the estimate is for when there are none.
    std::optional<qint64> character = hitTestRenderedChar(position);
    if (!character) {
        hit = QStringLiteral("synthetic");
        character = estimateCharAtPoint(position);
    }
    if (!character)
        return;
    const qint64 target = sentenceStartBefore(m_layout->content().rawText, *character);
    // Either the container or the follow controller may be gone by now. The sync is then skipped,
    // and the focus below is shown as it stands.
    if (const std::shared_ptr<VoiceFollowController> follow = m_container ? m_voiceFollow.lock() : nullptr)
        follow->syncToCharIndex(target, *character);
    // Read after the sync, so that it includes whatever the sync has changed.
    const VisualFocusState focus = get(visualFocusProvider);
    m_focus->showFocus(focus);
    logDebug(QStringLiteral("[长按同步] char=%1 hit=%2 renderedLocked=%3 renderedPartial=%4 pointerActive=%5")
                 .arg(*character)
                 .arg(hit)
                 .arg(focus.lockedCharIndex)
                 .arg(focus.partialEndIndex)
                 .arg(boolText(m_pointer->isDown())),
             teleprompterLogTag);
}
