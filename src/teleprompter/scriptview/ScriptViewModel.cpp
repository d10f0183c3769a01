// Construction, inputs, frames, the build and layout pass, and disposal of the script view.
#include "teleprompter/scriptview/ScriptViewModel.h"

#include "core/FrameSchedulerProvider.h"
#include "core/Log.h"
#include "settings/SettingsStore.h"
#include "speech/session/RecognizerProviders.h"
#include "speech/session/SpeechProvider.h"
#include "teleprompter/follow/FollowLogText.h"
#include "teleprompter/follow/FollowProviders.h"
#include "teleprompter/follow/VoiceFollowController.h"
#include "teleprompter/scroll/ScrollFollowDiagnostics.h"
#include "teleprompter/scroll/ViewportTextPlace.h"

#include <QElapsedTimer>
#include <algorithm>

const Provider<std::shared_ptr<ScrollController>>
    scrollControllerProvider([](ProviderRef &) { return std::make_shared<ScrollController>(); },
                             "scrollControllerProvider");

void ScriptViewModel::debugLine(const QString &line)
{
    logDebug(line, teleprompterLogTag);
}

QString ScriptViewModel::focusText(const VisualFocusState &f)
{
    return QStringLiteral("locked=%1 partial=%2 predicted=%3")
        .arg(f.lockedCharIndex)
        .arg(f.partialEndIndex)
        .arg(f.predictedCharIndex);
}

void ScriptViewModel::clearStagedFocus()
{
    m_stagedFocus.reset();
    m_stagedSource.reset();
    m_stagedRevision.reset();
}

ScriptViewModel::ScriptViewModel(ProviderContainer &container, const ScriptViewInputs &inputs)
    : m_container(container), m_frames(container.read(frameSchedulerProvider)),
      m_clock(container.read(speechClockProvider)), m_timers(container.read(speechTimerSchedulerProvider)),
      m_scrollController(container.read(scrollControllerProvider)), m_inputs(inputs)
{
    m_position = std::make_unique<ScriptScrollPosition>(*m_frames, m_clock);
    m_scrollInput = std::make_unique<ScriptViewScrollInput>(*m_position);
    m_position->setNotificationListener([this](const ScrollNotification &n) { onScrollNotification(n); });
    m_position->setOnPixelsChanged([this] {
        if (m_repaint)
            m_repaint();
    });
    if (!m_scrollController->hasClients())
        m_scrollController->attach(m_position.get());
    m_pointer = std::make_unique<ScriptViewPointer>(m_timers, [this](const QPointF &at) { onScriptLongPress(at); });
    m_layoutCache = std::make_shared<ScriptTextLayoutCache>(m_clock, container.read(scriptLayoutDiagnosticsProvider));

    std::weak_ptr<Alive> alive = m_alive;
    m_frames->addPersistentFrameCallback([this, alive](qint64) {
        if (alive.expired())
            return;
        const bool markerMoving = m_marker.isAnimating(nowMicros());
        if (!m_dirty && !markerMoving)
            return;
        if (m_dirty)
            buildDynamicTextView();
        if (markerMoving)
            m_frames->scheduleFrame();
        if (m_repaint)
            m_repaint();
    });

    // initDynamicTextView
    m_morph = std::make_unique<LinearAnimation>(*m_frames, 1.0, 110'000, [this] {
        if (m_repaint)
            m_repaint();
    });
    m_catchUp = std::make_unique<CatchUpCursor>(
        *m_frames, CatchUpCursor::View{[this]() -> const VisualFocusState & { return m_renderedFocus; },
                                       [this](const VisualFocusState &focus) { showCatchUpStep(focus); },
                                       [this] { return mounted(); }});
    m_renderedFocus = get(visualFocusProvider);
    setRenderedFocus(m_renderedFocus);
    m_focusEpoch = get(visualFocusRevisionProvider);

    m_subscriptions.push_back(
        container.listen(speechRecognitionStateProvider, [this](const SpeechRecognitionState &previous,
                                                                const SpeechRecognitionState &next) {
            if (previous == SpeechRecognitionState::listening && next != SpeechRecognitionState::listening)
                onListeningStopped();
            markNeedsBuild();
        }));
    m_subscriptions.push_back(
        container.listen(autoFollowSuspendedProvider, [this](const bool &previous, const bool &next) {
            if (previous && !next)
                resumeAfterSuspension();
            markNeedsBuild();
        }));
    m_subscriptions.push_back(
        container.listen(visualFocusProvider, [this](const VisualFocusState &, const VisualFocusState &next) {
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
    markNeedsBuild();
}

ScriptViewModel::~ScriptViewModel()
{
    // disposeScriptView
    stopCatchUpCursor(QStringLiteral("dispose"));
    m_catchUp->dispose();
    m_morph->dispose();
    if (m_followController) {
        m_followController->dispose();
        m_followController.reset();
    } else {
        m_layoutCache->clear();
    }
    m_subscriptions.clear();
    m_deferralTimer.reset();
    m_deferredReportTimer.reset();
    m_scrollbarTimer.reset();
    m_pointer->release(false); // no long press after this
    m_holdTimer.reset();
    m_layoutSliceTimer.reset();
    m_disposed = true;
    m_alive.reset();
    m_position->setNotificationListener({});
    m_position->setOnPixelsChanged({});
    if (m_scrollController->position() == m_position.get())
        m_scrollController->detach(m_position.get());
}

VoiceFollowController *ScriptViewModel::followControllerService() const
{
    ProviderContainer *container = m_container.get();
    return container ? container->read(voiceFollowControllerProvider).get() : nullptr;
}

void ScriptViewModel::setInputs(const ScriptViewInputs &inputs)
{
    if (inputs == m_inputs)
        return;
    const bool chromeChanged = inputs.chromeVisible != m_inputs.chromeVisible;
    m_inputs = inputs;
    if (chromeChanged && !m_inputs.chromeVisible && m_scrollbarTimer && !m_scrollbarTimer->isActive())
        m_scrollbarActive = false;
    markNeedsBuild();
}

void ScriptViewModel::setViewportSize(const QSizeF &size)
{
    if (size == m_size)
        return;
    m_size = size;
    markNeedsBuild();
}

void ScriptViewModel::markNeedsBuild()
{
    if (m_disposed)
        return;
    m_dirty = true;
    m_frames->scheduleFrame();
}

bool ScriptViewModel::isListening() const
{
    return get(speechRecognitionStateProvider) == SpeechRecognitionState::listening;
}

QString ScriptViewModel::speechLanguage() const
{
    return get(effectiveSpeechLanguageProvider);
}

bool ScriptViewModel::schedulerIdleOrPostFrame() const
{
    const SchedulerPhase phase = m_frames->schedulerPhase();
    return phase == SchedulerPhase::idle || phase == SchedulerPhase::postFrameCallbacks;
}

void ScriptViewModel::afterFrame(std::function<void()> callback)
{
    std::weak_ptr<Alive> alive = m_alive;
    m_frames->addPostFrameCallback([alive, callback = std::move(callback)](qint64) {
        if (!alive.expired())
            callback();
    });
}

QRectF ScriptViewModel::paragraphRect(int index) const
{
    if (!m_layouts.contains(index))
        return {};
    return QRectF(m_geometry.textBlockLeft, m_geometry.paddingTop - scrollOffset() + m_layouts.top(index),
                  m_geometry.textBlockWidth, m_layouts.height(index));
}

std::optional<QRectF> ScriptViewModel::boxForKey(const QString &key) const
{
    if (key == QLatin1String("dtv_content"))
        return QRectF(QPointF(0, 0), m_size);
    static const QString paragraphPrefix = QStringLiteral("dtv_paragraph_");
    if (!key.startsWith(paragraphPrefix))
        return std::nullopt;
    bool ok = false;
    const int index = key.mid(paragraphPrefix.size()).toInt(&ok);
    if (!ok || !m_layouts.contains(index))
        return std::nullopt;
    return paragraphRect(index);
}

void ScriptViewModel::updateScrollExtent()
{
    const double content = m_layouts.estimatedContentHeight() + m_geometry.paddingTop + m_geometry.paddingBottom;
    m_position->setExtent(content - m_size.height(), m_size.height());
}

void ScriptViewModel::buildDynamicTextView()
{
    m_dirty = false;
    ++m_diagnostics.builds;
    const std::optional<ScriptContent> prepared = get(preparedScriptProvider);
    const int styleCounter = get(styleChangeCounterProvider);
    const VisualFocusState visual = get(visualFocusProvider);
    const bool styleChanged = styleCounter != m_lastStyleCounter;
    if (styleChanged && m_renderedFocus != visual) {
        stopCatchUpCursor(QStringLiteral("force_center"));
        clearStagedFocus();
        clearFocusDeferral();
        m_renderedFocus = visual;
        setRenderedFocus(visual);
        debugLine(QStringLiteral("[跟随焦点] force-center 立即同步 rendered focus ") + focusText(visual));
    }
    m_content = prepared.value_or(ScriptContent{});
    if (m_content.rawText.isEmpty()) {
        m_records.clear();
        m_layouts.clear();
        m_layoutSliceTimer.reset();
        m_spans.clear();
        m_layoutKey.clear();
        m_laidOutKey.clear();
        m_lastStyleCounter = styleCounter;
        return;
    }
    const PrompterTextStyle &style = m_inputs.textStyle;
    if (!m_followController) {
        m_followController = std::make_unique<ScrollFollowController>(*m_scrollController, m_layoutCache,
                                                                      scrollFollowEnvironment(*m_container, m_clock),
                                                                      style.fontSize, style.heightFactor);
    } else {
        m_followController->engine().updateScrollGeometry(style.fontSize, style.heightFactor, std::nullopt);
    }
    runScriptLayoutPass();
}

void ScriptViewModel::runScriptLayoutPass()
{
    QElapsedTimer passTimer;
    passTimer.start();
    const PrompterTextStyle &style = m_inputs.textStyle;
    const bool listening = isListening();
    const QString language = speechLanguage();
    const int styleCounter = get(styleChangeCounterProvider);
    const bool styleChanged = styleCounter != m_lastStyleCounter;
    m_spec = layoutSpecFromSettings(get(settingsProvider));
    const PrompterLayoutGeometry laidOutGeometry = m_geometry;
    m_geometry = layoutGeometryForView(m_spec, m_inputs.chromeVisible, style, m_size);

    const bool highlightsOn = listening || get(highlightsActivatedProvider) || m_renderedFocus.lockedCharIndex > 0 ||
                              m_renderedFocus.partialEndIndex > 0;
    const bool listeningStarted = listening && !m_wasListening;
    const qint64 textLength = m_content.rawText.size();
    const bool idleReset = isIdleResetToTop(listeningStarted, listening,
                                            std::clamp<qint64>(m_renderedFocus.partialEndIndex, 0, textLength),
                                            m_lastScrollAnchor, styleChanged, highlightsOn);
    m_wasListening = listening;
    m_lastStyleCounter = styleCounter;
    if (!listening && m_catchUp->isActive())
        stopCatchUpCursor(QStringLiteral("not_listening"));

    ++m_diagnostics.layoutPasses;
    m_spans = buildHighlightSpans(style, m_content, m_renderedFocus, highlightsOn, language);
    const ParagraphLayoutSnapshot snapshot = paragraphLayoutProbe(style);
    m_layoutCache->setSnapshot(snapshot);
    const QString key = buildLayoutKey(style, m_inputs.chromeVisible, m_content, m_spec, m_size);
    std::optional<ViewportTextPlace> keptPlace;
    if (key != m_laidOutKey) {
        // A relayout keeps the line at the top of the reading area where it was.
        keptPlace =
            ViewportTextPlace::at(m_layouts, scrollOffset() + laidOutGeometry.readingTop - laidOutGeometry.paddingTop);
        m_records = buildParagraphRecords(m_content);
        m_layouts.prepare(m_records, style, m_geometry.textBlockWidth, snapshot, m_spec.textAlign);
        m_laidOutKey = key;
        ++m_diagnostics.paragraphRelayouts;
    }
    const DisplayRanges ranges = computeDisplayRanges(m_renderedFocus, language, m_content.rawText, textLength);
    const qint64 anchor = highlightsOn ? ranges.scrollAnchor : ranges.partialEnd;
    layOutWhatShows(anchor);
    updateScrollExtent();
    if (keptPlace && scrollOffset() > 0) {
        const double target = keptPlace->textY(m_layouts) + m_geometry.paddingTop - m_geometry.readingTop;
        // The paragraphs the view shows there are laid out, so the extent holds the target.
        m_layouts.layOutReaching(target + m_size.height() - m_geometry.paddingTop);
        updateScrollExtent();
        m_position->jumpTo(std::clamp(target, 0.0, m_position->maxScrollExtent()));
    }
    if (key != m_layoutKey)
        ++m_diagnostics.layoutKeyChanges;
    m_layoutKey = key;
    m_snapshot = ScriptLayoutSnapshot{
        m_content, HighlightedText{m_content.rawText, style, m_spans}, m_size, key, m_geometry.paddingTop, m_records};
    requestViewportReportIfNeeded();

    m_marker.setState(
        int(m_records.size()),
        currentParagraphIndex(m_records, m_renderedFocus.lockedCharIndex, m_renderedFocus.partialEndIndex),
        nowMicros());
    if (m_marker.isAnimating(nowMicros()))
        m_frames->scheduleFrame();

    // Highlight guard.
    const bool sizeUsable = isViewportUsable(m_size);
    const bool keyChanged = m_lastLayoutKey && *m_lastLayoutKey != key;
    std::optional<HighlightGeometry> guarded;
    if (!highlightsOn || !sizeUsable || ranges.partialEnd >= ranges.predictedEnd || keyChanged)
        guarded = HighlightGeometry{};
    else if (isHighlightVisible(m_nextGeometry))
        guarded = m_nextGeometry;
    if (guarded) {
        handleLayoutKeyChange(key, *guarded);
        migrateHighlight(*guarded);
    }
    requestHighlightGeometry(ranges, highlightsOn);

    // Follow-scroll decision.
    if ((anchor != m_lastScrollAnchor || listeningStarted || styleChanged) && m_followController) {
        if (listeningStarted || styleChanged)
            m_followController->clearManualScrollCooldown();
        const qint64 previous = m_lastScrollAnchor;
        m_lastScrollAnchor = anchor;
        const bool immediate = listeningStarted || styleChanged;
        if (idleReset) {
            debugLine(
                QStringLiteral("[滚动控制] 跳过空闲态重置后的回顶滚动 previous=%1 next=%2").arg(previous).arg(anchor));
        } else if (styleChanged && !listening && !isScrollAnchorShown(anchor)) {
            // Not following and scrolled away from the reading position: the reader's place is
            // what the view shows, and the relayout has kept it.
        } else if (immediate || !get(autoFollowSuspendedProvider)) {
            const int counter = ++m_recenterRequestCounter;
            afterFrame([this, anchor, immediate, counter] { dispatchFollowScroll(anchor, immediate, counter); });
        } else {
            debugLine(QStringLiteral("[滚动控制] 手动浏览态，跳过自动跟随 anchor=%1").arg(anchor));
        }
    }
    m_diagnostics.longestPassMicros = std::max(m_diagnostics.longestPassMicros, passTimer.nsecsElapsed() / 1000);
}

bool ScriptViewModel::isScrollAnchorShown(qint64 anchor) const
{
    const std::optional<ViewportCharRange> range = measureViewportRange();
    return !range || range->startCharIndex >= range->endCharIndex ||
           !VoiceFollowController::isFocusOutsideViewport(anchor, *range);
}

void ScriptViewModel::layOutWhatShows(qint64 anchor)
{
    // The paragraphs down to the view's bottom, and a view's height below the anchor's line so
    // that the scroll extent holds the follow scroll's target.
    m_layouts.layOutReaching(scrollOffset() + m_size.height() - m_geometry.paddingTop);
    if (const std::optional<double> y = charScrollOffset(anchor))
        m_layouts.layOutReaching(*y + m_size.height());
    if (m_layouts.pendingCharacters() <= layoutSliceCharacters)
        m_layouts.layOutNext(layoutSliceCharacters);
    scheduleLayoutSlice();
}

void ScriptViewModel::scheduleLayoutSlice()
{
    if (m_layouts.isComplete()) {
        m_layoutSliceTimer.reset();
        return;
    }
    if (m_layoutSliceTimer && m_layoutSliceTimer->isActive())
        return;
    std::weak_ptr<Alive> alive = m_alive;
    m_layoutSliceTimer = m_timers->singleShot(0, [this, alive] {
        if (alive.expired())
            return;
        m_layouts.layOutNext(layoutSliceCharacters);
        updateScrollExtent();
        if (m_layouts.isComplete() && m_repaint)
            m_repaint();
        scheduleLayoutSlice();
    });
}

void ScriptViewModel::handleLayoutKeyChange(const QString &key, const HighlightGeometry &geometry)
{
    const std::optional<QString> previous = m_lastLayoutKey;
    m_lastLayoutKey = key;
    if (!previous || *previous == key)
        return;
    const std::optional<VisualFocusState> target = m_catchUp->isActive() ? m_catchUp->target() : std::nullopt;
    stopCatchUpCursor(QStringLiteral("layout_changed"));
    if (target) {
        m_renderedFocus = *target;
        setRenderedFocus(*target);
        markNeedsBuild();
    }
    m_shownGeometry = geometry;
    m_nextGeometry = geometry;
    m_morph->setValue(1.0);
    m_lineChangeHold.reset();
    ++m_recenterRequestCounter;
}
