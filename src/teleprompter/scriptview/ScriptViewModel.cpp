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

void ScriptViewModel::repaint() const
{
    if (m_repaint)
        m_repaint();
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
      m_scrollController(container.read(scrollControllerProvider)),
      m_voiceFollow(container.read(voiceFollowControllerProvider)), m_afterFrame(m_frames), m_inputs(inputs)
{
    m_position = std::make_unique<ScriptScrollPosition>(*m_frames, m_clock);
    m_scrollInput = std::make_unique<ScriptViewScrollInput>(*m_position);
    m_position->setNotificationListener([this](const ScrollNotification &n) { onScrollNotification(n); });
    m_position->setOnPixelsChanged([this] { repaint(); });
    if (!m_scrollController->hasClients())
        m_scrollController->attach(m_position.get());

    m_catchUp = std::make_unique<CatchUpCursor>(
        *m_frames, CatchUpCursor::View{[this]() -> const VisualFocusState & { return m_renderedFocus; },
                                       [this](const VisualFocusState &focus) { showCatchUpStep(focus); },
                                       [this] { return mounted(); }});
    m_layout = std::make_unique<ScriptViewLayout>(
        *m_position, m_timers,
        std::make_shared<ScriptTextLayoutCache>(m_clock, container.read(scriptLayoutDiagnosticsProvider)),
        m_diagnostics, [this] { repaint(); });
    m_followScroll = std::make_unique<ScriptViewFollowScroll>(
        container, *m_layout,
        ScriptViewFollowScroll::Services{m_scrollController, m_frames, m_timers, m_clock, m_voiceFollow}, m_diagnostics,
        [this] { return m_renderedFocus.partialEndIndex; });
    m_highlight = std::make_unique<ScriptViewHighlight>(
        container, *m_layout, *m_catchUp, *m_followScroll, m_diagnostics,
        ScriptViewHighlight::Services{m_frames, m_clock, m_scrollController},
        ScriptViewHighlight::View{[this] { return m_dragging; }, [this] { repaint(); }, [this] { onLayoutChanged(); }});
    m_reporter = std::make_unique<ScriptViewportReporter>(
        container, *m_layout, *m_position, *m_followScroll,
        ScriptViewportReporter::Services{m_frames, m_timers, m_scrollController, m_voiceFollow},
        [this] { onDragEnd(); });
    m_pointer = std::make_unique<ScriptViewPointer>(m_timers, [this](const QPointF &at) { onScriptLongPress(at); });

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
        repaint();
    });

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
    m_highlight->dispose();
    m_followScroll->dispose();
    m_subscriptions.clear();
    m_deferralTimer.reset();
    m_reporter->dispose();
    m_scrollbarTimer.reset();
    m_pointer->release(false); // no long press after this
    m_disposed = true;
    m_alive.reset();
    m_position->setNotificationListener({});
    m_position->setOnPixelsChanged({});
    if (m_scrollController->position() == m_position.get())
        m_scrollController->detach(m_position.get());
}

std::shared_ptr<VoiceFollowController> ScriptViewModel::voiceFollow() const
{
    return m_container.get() ? m_voiceFollow.lock() : nullptr;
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
    if (size == m_layout->viewportSize())
        return;
    m_layout->setViewportSize(size);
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
    ScriptContent content = prepared.value_or(ScriptContent{});
    if (content.rawText.isEmpty()) {
        m_layout->clear();
        m_lastStyleCounter = styleCounter;
        return;
    }
    m_followScroll->prepare(m_inputs.textStyle);
    runScriptLayoutPass(std::move(content));
}

void ScriptViewModel::runScriptLayoutPass(ScriptContent content)
{
    QElapsedTimer passTimer;
    passTimer.start();
    const PrompterTextStyle &style = m_inputs.textStyle;
    const bool listening = isListening();
    const QString language = speechLanguage();
    const int styleCounter = get(styleChangeCounterProvider);
    const bool styleChanged = styleCounter != m_lastStyleCounter;

    const bool highlightsOn = listening || get(highlightsActivatedProvider) || m_renderedFocus.lockedCharIndex > 0 ||
                              m_renderedFocus.partialEndIndex > 0;
    const bool listeningStarted = listening && !m_wasListening;
    const qint64 textLength = content.rawText.size();
    const bool idleReset = isIdleResetToTop(listeningStarted, listening,
                                            std::clamp<qint64>(m_renderedFocus.partialEndIndex, 0, textLength),
                                            m_followScroll->lastAnchor(), styleChanged, highlightsOn);
    m_wasListening = listening;
    m_lastStyleCounter = styleCounter;
    if (!listening && m_catchUp->isActive())
        stopCatchUpCursor(QStringLiteral("not_listening"));

    const DisplayRanges ranges = computeDisplayRanges(m_renderedFocus, language, content.rawText, textLength);
    const qint64 anchor = highlightsOn ? ranges.scrollAnchor : ranges.partialEnd;
    QList<StyledSpan> spans = buildHighlightSpans(style, content, m_renderedFocus, highlightsOn, language);
    m_layout->layOut({std::move(content), style, m_inputs.chromeVisible, layoutSpecFromSettings(get(settingsProvider)),
                      std::move(spans)},
                     anchor);
    m_reporter->afterLayoutPass();

    const QList<ParagraphRecord> &records = m_layout->records();
    m_marker.setState(int(records.size()),
                      currentParagraphIndex(records, m_renderedFocus.lockedCharIndex, m_renderedFocus.partialEndIndex),
                      nowMicros());
    if (m_marker.isAnimating(nowMicros()))
        m_frames->scheduleFrame();

    m_highlight->afterLayoutPass(m_layout->layoutKey(), ranges, highlightsOn);
    m_followScroll->afterLayoutPass({anchor, listening, listeningStarted, styleChanged, idleReset});
    m_diagnostics.longestPassMicros = std::max(m_diagnostics.longestPassMicros, passTimer.nsecsElapsed() / 1000);
}

void ScriptViewModel::onLayoutChanged()
{
    // A sweep under way ends at its target at once.
    const std::optional<VisualFocusState> target = m_catchUp->isActive() ? m_catchUp->target() : std::nullopt;
    stopCatchUpCursor(QStringLiteral("layout_changed"));
    if (target) {
        m_renderedFocus = *target;
        setRenderedFocus(*target);
        markNeedsBuild();
    }
}
