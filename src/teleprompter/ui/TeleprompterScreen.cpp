/*
 * Builds the prompter page in two stages and then keeps it in step with the providers. The
 * constructor puts up a progress indicator and creates the session; showPrompter(), part of the
 * host interface, later builds the real widgets once. From then on watchers turn provider changes
 * into rebuild(), rebuildStartLayer() or updateDebugPanel(), which read the current state from the
 * container again. Input runs the other way: chrome controls, menu commands and start layer
 * callbacks end in the action methods, which forward to the session or write a provider. Two flags
 * gate this traffic: m_closing stops user actions once an exit has begun, m_disposed stops
 * refreshes once destruction has begun.
 */
#include "teleprompter/ui/TeleprompterScreen.h"

#include "core/AsyncSupport.h"
#include "core/DesktopWindowCommands.h"
#include "core/FrameSchedulerProvider.h"
#include "core/Log.h"
#include "core/ui/AppTheme.h"
#include "core/ui/CircularProgressIndicator.h"
#include "core/ui/DesktopShortcutScope.h"
#include "core/ui/MenuCommandRegistry.h"
#include "core/ui/MessageArea.h"
#include "core/ui/Navigator.h"
#include "library/ScriptProviders.h"
#include "settings/PrompterShortcuts.h"
#include "settings/SettingsStore.h"
#include "speech/session/RecognizerProviders.h"
#include "speech/session/SpeechProvider.h"
#include "teleprompter/PrompterScreenActions.h"
#include "teleprompter/PrompterSettingsOpener.h"
#include "teleprompter/chrome/PrompterChrome.h"
#include "teleprompter/chrome/ui/DesktopPrompterChrome.h"
#include "teleprompter/chrome/ui/PrompterBars.h"
#include "teleprompter/chrome/ui/PrompterSnackBar.h"
#include "teleprompter/chrome/ui/PrompterStatusMarks.h"
#include "teleprompter/follow/FollowDebugLines.h"
#include "teleprompter/follow/FollowProviders.h"
#include "teleprompter/follow/ui/FollowDebugPanel.h"
#include "teleprompter/layout/PrompterTextStyle.h"
#include "teleprompter/scriptview/ScriptViewModel.h"
#include "teleprompter/scriptview/ui/DynamicTextView.h"
#include "teleprompter/scroll/ui/ArrowKeyScrollScope.h"
#include "teleprompter/session/AppLifecycleMapping.h"
#include "teleprompter/session/PrompterDisplayState.h"
#include "teleprompter/session/ui/MicrophoneExplanationDialog.h"
#include "teleprompter/session/ui/PrompterStartLayer.h"
#include "teleprompter/session/ui/StopRecordingDialog.h"
#include "teleprompter/ui/QuickEdit.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The prompter body: its layers are placed by the screen; a click that reaches it toggles the
// controls.
class PrompterBody : public QWidget
{
public:
    // Either callback may be empty; both are tested before they are called.
    PrompterBody(std::function<void()> onTap, std::function<void()> onResize, QWidget *parent = nullptr)
        : QWidget(parent), m_onTap(std::move(onTap)), m_onResize(std::move(onResize))
    {
        setObjectName(QStringLiteral("prompter-body"));
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    // Accepting the press makes this widget the mouse grabber, so the matching release arrives
    // here. An ignored press would pass to the parent and the tap would be lost.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        event->accept();
        // The grab also delivers a release outside the body, so a press that is dragged off before
        // letting go does not toggle the controls.
        if (rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // No layout manages the layers in the body, so each resize has to place them again by
        // hand.
        if (m_onResize)
            m_onResize();
    }

private:
    std::function<void()> m_onTap;
    std::function<void()> m_onResize;
};

PrompterChromeTheme chromeTheme(const QWidget *context)
{
    return prompterChromeThemeOf(context);
}
} // namespace

// The initializers read m_environment because the parameter has been moved from by then. They rely
// on declaration order in the class: m_environment, then m_ownTimers, then m_timers, which takes
// its fallback address from m_ownTimers. With injected timers no scheduler is created here.
TeleprompterScreen::TeleprompterScreen(ProviderContainer &container, TeleprompterScreenEnvironment environment,
                                       QWidget *parent)
    : QWidget(parent), m_container(container), m_environment(std::move(environment)),
      m_ownTimers(m_environment.timers ? nullptr : std::make_unique<QtTimerScheduler>()),
      m_timers(m_environment.timers ? m_environment.timers : m_ownTimers.get())
{
    setObjectName(QStringLiteral("teleprompter-screen"));
    // A child widget paints its Window colour only with auto fill on; without it the black set
    // below would not show.
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setFocusPolicy(Qt::StrongFocus);

    // The first widget added to a stacked layout becomes its current page, so the indicator shows
    // until showPrompter() switches over.
    m_pages = new QStackedLayout(this);
    m_loading = new QWidget(this);
    m_loading->setObjectName(QStringLiteral("teleprompter-loading"));
    auto *loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->addWidget(new CircularProgressIndicator(m_loading), 0, Qt::AlignCenter);
    m_pages->addWidget(m_loading);

    // A new screen starts with its controls shown.
    m_container.notifier(prompterControlsVisibleProvider)->setState(true);
    // The session outlives the page while its exit finishes: without injected timers it keeps
    // its own rather than the page's.
    m_session = TeleprompterSession::create(m_container, *this,
                                            {m_environment.clock, m_environment.timers, m_environment.keepAwake});
    // Set before setUp(), so observations from then on reach the panel. Until the panel is built,
    // updateDebugPanel() returns at once.
    m_session->onLatestObservationChanged = [this] { updateDebugPanel(); };
    m_session->setUp();
    // The returned id is kept because the destructor needs it to remove this listener. Start state
    // changes that arrive before the start layer exists are dropped; buildPrompter() reads the
    // current state when it is ready.
    m_startListener = m_session->startCoordinator()->addListener([this](const PrompterStartStateRef &) {
        if (!m_disposed)
            rebuildStartLayer();
    });
    if (const auto &output = m_session->outputCoordinator())
        output->setOutputControlListener([this] {
            if (!m_disposed)
                rebuild();
        });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this] { onApplicationStateChanged(); });

    // After the first frame: publish the on-screen owner and prepare the session.
    auto frames = m_container.read(frameSchedulerProvider);
    // The callback can run after the screen was deleted, so it holds a guarded pointer instead of
    // a plain this and tests it before touching a member.
    QPointer<TeleprompterScreen> self(this);
    frames->addPostFrameCallback([self](qint64) {
        if (self && !self->m_disposed)
            self->m_session->onFirstFrame();
    });
    frames->scheduleFrame();
}

TeleprompterScreen::~TeleprompterScreen()
{
    // Set first: callbacks that fire during the teardown below return early, and isMounted() tells
    // the session that its host is gone.
    m_disposed = true;
    if (window())
        window()->removeEventFilter(this);
    // The watchers and the session's callbacks hold a plain this, and the session can outlive the
    // page. They are therefore detached here, before dispose() and before any widget is deleted.
    m_watchers.clear();
    m_session->startCoordinator()->removeListener(m_startListener);
    m_session->onLatestObservationChanged = nullptr;
    if (const auto &output = m_session->outputCoordinator())
        output->setOutputControlListener({});
    // The screen's address is the key under which registerMenuCommands() registered the handlers.
    m_container.notifier(menuCommandRegistryProvider)->unregisterMenuCommandsLater(this);
    m_session->dispose();
    // The widgets below hold the script view's model; they go before the session.
    delete m_shortcutScope;
    m_shortcutScope = nullptr;
}

// Also null before buildPrompter() has created the start layer.
QWidget *TeleprompterScreen::startStateWidget() const
{
    return m_startLayer ? m_startLayer->widget() : nullptr;
}

QWidget *TeleprompterScreen::debugPanel() const
{
    return m_debugPanel;
}

// The top pill, dot, key hint and mirror badge belong to m_marks, so their accessors return null
// until the prompter is built.
QWidget *TeleprompterScreen::topPill() const
{
    return m_marks ? m_marks->topPill() : nullptr;
}

ListeningDot *TeleprompterScreen::listeningDot() const
{
    return m_marks ? m_marks->dot() : nullptr;
}

PrompterKeyHint *TeleprompterScreen::keyHint() const
{
    return m_marks ? m_marks->keyHint() : nullptr;
}

QWidget *TeleprompterScreen::mirrorBadge() const
{
    return m_marks ? m_marks->mirrorBadge() : nullptr;
}

// ---- building -------------------------------------------------------------------------------

void TeleprompterScreen::showPrompter()
{
    // m_chrome doubles as the mark that the widgets exist, so a second call changes nothing.
    if (m_disposed || m_chrome)
        return;
    buildPrompter();
    m_pages->setCurrentWidget(m_shortcutScope);
    // While the page is hidden, showEvent() gives the body its focus instead.
    if (isVisible())
        m_body->setFocus(Qt::OtherFocusReason);
}

// The wrappers nest from the outside in: shortcut scope, arrow key scope, chrome, body, script
// area. Keys the focused body does not use can thus travel up through its parents to the two
// scopes.
void TeleprompterScreen::buildPrompter()
{
    auto frames = m_container.read(frameSchedulerProvider);
    const AppSettings settings = m_container.read(settingsProvider);
    // Starts without handlers; the rebuild() at the end of this method sets the real ones.
    m_shortcutScope = new DesktopShortcutScope(MenuCommandHandlers::empty(), prompterShortcutTextsOf(settings), this);
    m_arrowScope = new ArrowKeyScrollScope(m_container.read(scrollControllerProvider));
    m_shortcutScope->setChild(m_arrowScope);

    m_body = new PrompterBody([this] { togglePrompterControls(); }, [this] { layoutBody(); });
    m_scriptArea = new QWidget(m_body);
    auto *column = new QVBoxLayout(m_scriptArea);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // With stretch 1 against the debug panel's 0, the script view takes all the height the panel
    // leaves, so showing the panel shortens the script.
    m_scriptView = new DynamicTextView(m_container, {}, m_scriptArea);
    // A tap on the script is passed on to the body, which toggles the controls.
    column->addWidget(m_scriptView, 1);

    m_debugPanel = new FollowDebugPanel(m_scriptArea);
    m_debugPanel->hide();
    column->addWidget(m_debugPanel);

    m_marks = std::make_unique<PrompterStatusMarks>(m_body, font(), *frames, *m_timers);

    DesktopPrompterChromeInputs inputs = chromeInputs();
    m_chrome = new DesktopPrompterChrome(*frames, *m_timers, chromeTheme(this), inputs);
    // Without an injected probe the chrome keeps its own way of finding out.
    if (m_environment.assistiveTechnology)
        m_chrome->setAssistiveTechnologyProbe(m_environment.assistiveTechnology);
    m_chrome->setContent(m_body);
    m_arrowScope->setChild(m_chrome);
    m_pages->addWidget(m_shortcutScope);

    // The start layer's callbacks use a guarded pointer and test m_closing, so a click during the
    // exit starts nothing new in the session.
    QPointer<TeleprompterScreen> guard(this);
    m_startLayer = std::make_unique<PrompterStartLayer>(
        m_body, frames,
        [guard] {
            if (guard && !guard->m_closing)
                guard->m_session->cancelStartSequence();
        },
        [guard] {
            if (guard && !guard->m_closing)
                guard->toggleVoiceFollow();
        });
    // The query in the middle must give its caller a future in every case, so without a screen it
    // returns one already completed with false.
    m_startLayer->setSetupActions(
        [guard](const QString &folder) {
            if (guard && !guard->m_closing)
                guard->m_session->openSpeechModelFolder(folder);
        },
        [guard] { return guard ? guard->m_session->canOpenSoundSettings() : readyFuture(false); },
        [guard] {
            if (guard && !guard->m_closing)
                guard->m_session->openSoundSettings();
        });

    // Comes after all widgets exist, because the refreshes use the script view, marks and start
    // layer without testing each one. The two calls that follow fill the page from the current
    // state, without waiting for a provider to change.
    installWatchers();
    rebuild();
    rebuildStartLayer();
}

// Each subscription is stored in m_watchers, which the destructor clears. State that the start
// layer's content depends on also calls rebuildStartLayer(), since rebuild() does not refresh that
// content.
void TeleprompterScreen::installWatchers()
{
    // The generic parameters let one lambda serve providers with different value types; the values
    // are ignored because rebuild() reads the container itself.
    auto refresh = [this](const auto &, const auto &) {
        if (!m_disposed)
            rebuild();
    };
    m_watchers.push_back(m_container.listen(effectiveSpeechLanguageWatcher, refresh));
    m_watchers.push_back(m_container.listen(selectedScriptProvider, refresh));
    m_watchers.push_back(m_container.listen(speechRecognitionStateProvider, [this](const auto &, const auto &) {
        if (m_disposed)
            return;
        rebuild();
        rebuildStartLayer();
    }));
    m_watchers.push_back(m_container.listen(speechErrorMessageProvider, [this](const auto &, const auto &) {
        if (!m_disposed)
            rebuildStartLayer();
        if (!m_disposed)
            rebuild();
    }));
    m_watchers.push_back(m_container.listen(speechSetupProblemProvider, [this](const auto &, const auto &) {
        if (!m_disposed)
            rebuildStartLayer();
    }));
    m_watchers.push_back(m_container.listen(effectiveSpeechLanguageProvider, refresh));
    m_watchers.push_back(m_container.listen(prompterControlsVisibleProvider, [this](const auto &, const auto &) {
        if (m_disposed)
            return;
        rebuild();
        rebuildStartLayer();
    }));
    m_watchers.push_back(
        m_container.listen(settingsProvider, [this](const AppSettings &previous, const AppSettings &next) {
            if (m_disposed)
                return;
            // Shortcut texts are replaced only here, on a settings change; rebuild() renews the
            // handlers but not the key bindings.
            if (m_shortcutScope)
                m_shortcutScope->setShortcuts(prompterShortcutTextsOf(next));
            rebuild();
            Q_UNUSED(previous);
        }));
    m_watchers.push_back(m_container.listen(prompterBusyFlagProvider, refresh));
    m_watchers.push_back(m_container.listen(speechRateStatsProvider, [this](const auto &, const auto &) {
        if (!m_disposed)
            updateDebugPanel();
    }));
    m_watchers.push_back(m_container.listen(effectiveMirrorModeProvider, refresh));
    // A new reading position changes the rewind control and the menu record only when reading
    // progress appears or goes; the debug lines always.
    m_watchers.push_back(m_container.listen(visualFocusProvider, [this](const auto &, const auto &) {
        if (m_disposed)
            return;
        // m_builtCanRewind holds what the last rebuild gave the chrome. When progress goes from
        // none to some, the values differ and one full rebuild follows; further positions then
        // find them equal and refresh only the debug lines.
        if (hasReadingProgress(m_container) != m_builtCanRewind)
            rebuild();
        else
            updateDebugPanel();
    }));
    m_watchers.push_back(m_container.listen(mainWindowTopStripActiveProvider, refresh));
}

QString TeleprompterScreen::titleText() const
{
    return prompterTitleText(readPrompterScreenState(m_container));
}

QString TeleprompterScreen::statusText() const
{
    return prompterStatusText(readPrompterScreenState(m_container));
}

// Called for each rebuild, so the commands are made anew each time. The cast is needed because
// this method is const while the commands it hands out change the screen later.
DesktopPrompterChromeInputs TeleprompterScreen::chromeInputs() const
{
    QPointer<TeleprompterScreen> guard(const_cast<TeleprompterScreen *>(this));
    // Each command does nothing once the screen is gone or closing.
    auto act = [guard](std::function<void(TeleprompterScreen &)> action) {
        // The test sits inside the returned closure, so it is made when the command runs, not when
        // it is created.
        return [guard, action = std::move(action)] {
            if (guard && !guard->m_closing)
                action(*guard);
        };
    };
    PrompterScreenCommands commands;
    commands.exit = act([](TeleprompterScreen &screen) { screen.exitPrompterSession(); });
    commands.toggleVoiceFollow = act([](TeleprompterScreen &screen) { screen.toggleVoiceFollow(); });
    commands.stop = act([](TeleprompterScreen &screen) { screen.m_session->handlePrimaryStop(); });
    commands.rewind = act([](TeleprompterScreen &screen) { screen.rewindPrompter(); });
    if (m_container.read(prompterQuickEditProvider))
        commands.openQuickEdit = act([](TeleprompterScreen &screen) { screen.openQuickEdit(); });
    commands.openSettings = act([](TeleprompterScreen &screen) { screen.openSettingsFromPrompter(); });
    commands.toggleMirror = act([](TeleprompterScreen &screen) { toggleMirrorFromPrompter(screen.m_container); });
    commands.toggleAlwaysOnTop = act([](TeleprompterScreen &screen) {
        screen.m_container.notifier(settingsProvider)->toggleMainWindowAlwaysOnTop();
    });
    commands.toggleTopStrip = act([](TeleprompterScreen &screen) { screen.m_session->toggleTopStripFromPrompter(); });
    // Takes a direction, which act() cannot pass on, so it repeats the same test.
    commands.stepFont = [guard](int direction) {
        if (guard && !guard->m_closing)
            guard->stepPrompterFont(direction);
    };
    // Unlike the commands above this tests m_disposed, not m_closing, so the chrome can still show
    // or hide the controls while an exit is under way.
    commands.setControlsVisible = [guard](bool visible) {
        if (guard && !guard->m_disposed)
            guard->setPrompterControlsVisible(visible);
    };
    commands.page = [guard]() -> QWidget * { return guard && !guard->m_closing ? guard.data() : nullptr; };
    return prompterChromeInputs(readPrompterScreenState(m_container), m_session->outputCoordinator(), commands);
}

// The same record goes to the shortcut scope and to the menu registry, so keys and menu items run
// the same actions.
MenuCommandHandlers TeleprompterScreen::menuCommandHandlers() const
{
    QPointer<TeleprompterScreen> guard(const_cast<TeleprompterScreen *>(this));
    auto act = [guard](void (TeleprompterScreen::*action)()) {
        return [guard, action] {
            if (guard && !guard->m_closing)
                (guard.data()->*action)();
        };
    };
    MenuCommandHandlers handlers;
    handlers.onTogglePrompter = act(&TeleprompterScreen::toggleVoiceFollow);
    // Goes through the Escape handling, not straight to the exit: it may close an open popup or
    // reveal the controls instead.
    handlers.onExitPrompter = act(&TeleprompterScreen::handleEscapeCommand);
    // Left empty without reading progress. The record is a snapshot, so a change in progress needs
    // a rebuild to add or drop this command.
    if (hasReadingProgress(m_container))
        handlers.onRewindPrompter = act(&TeleprompterScreen::rewindPrompter);
    handlers.onIncreaseFontSize = [guard] {
        if (guard && !guard->m_closing)
            guard->stepPrompterFont(1);
    };
    handlers.onDecreaseFontSize = [guard] {
        if (guard && !guard->m_closing)
            guard->stepPrompterFont(-1);
    };
    if (m_container.read(prompterQuickEditProvider))
        handlers.onQuickEdit = act(&TeleprompterScreen::openQuickEdit);
    return handlers;
}

QStringList TeleprompterScreen::debugLines() const
{
    return followDebugLines(m_container.read(visualFocusProvider),
                            m_container.read(speechRateProvider)->speechRateStatsOf(), m_session->latestObservation());
}

void TeleprompterScreen::updateDebugPanel()
{
    if (!m_debugPanel)
        return;
    const bool shown =
        m_container.read(settingsProvider).debugMode && m_container.read(prompterControlsVisibleProvider);
    // Asks relative to the script area because isVisible() is also false whenever the page itself
    // is hidden, and would then not tell the panel's own state.
    if (m_debugPanel->isVisibleTo(m_scriptArea) != shown)
        m_debugPanel->setVisible(shown);
    // The lines are put together only for a visible panel, so frequent position changes cost
    // little while it is hidden.
    if (shown)
        m_debugPanel->setLines(debugLines());
}

// The single path that brings script view, chrome, shortcuts, marks, layout and menu up to date.
// It reads everything again, so callers need not say what changed.
void TeleprompterScreen::rebuild()
{
    if (!m_chrome || m_disposed)
        return;
    const AppSettings settings = m_container.read(settingsProvider);
    // The engine's current prompter text values, then the style the script view draws with.
    auto styleState = m_container.read(prompterTextStyleStateProvider);
    // These writes must come before prompterTextStyle() below, which computes the style from this
    // object.
    styleState->currentPrompterFontSize = settings.fontSize;
    styleState->currentPrompterLineHeight = settings.lineHeight;
    styleState->currentPrompterLetterSpacing = settings.prompterLetterSpacing;
    // The base for the next font step in stepPrompterFont().
    m_buildFontSize = settings.fontSize;
    const bool controlsVisible = m_container.read(prompterControlsVisibleProvider);
    const TextMirrorMode mirror = m_container.read(effectiveMirrorModeProvider);
    ScriptViewInputs viewInputs;
    viewInputs.textStyle = prompterTextStyle(*styleState);
    viewInputs.chromeVisible = controlsVisible;
    viewInputs.mirrorMode = mirror;
    m_scriptView->setInputs(viewInputs);

    const DesktopPrompterChromeInputs inputs = chromeInputs();
    // Kept for the reading position watcher, which compares against it.
    m_builtCanRewind = inputs.canRewind;
    m_chrome->setInputs(inputs);
    m_shortcutScope->setHandlers(menuCommandHandlers());

    const bool listening = m_container.read(speechRecognitionStateProvider) == SpeechRecognitionState::listening;
    // The key hint needs both conditions: one that is still raised after listening has stopped is
    // not shown.
    m_marks->show({controlsVisible, listening, m_session->keyHintRaised() && listening, mirror});
    updateDebugPanel();
    layoutBody();
    registerMenuCommands();
    // Emitted last, so receivers find chrome, marks and menu record already updated.
    emit rebuilt();
}

void TeleprompterScreen::registerMenuCommands()
{
    if (m_disposed)
        return;
    m_container.notifier(menuCommandRegistryProvider)->registerMenuCommands(this, menuCommandHandlers());
}

void TeleprompterScreen::rebuildStartLayer()
{
    if (!m_startLayer || m_disposed)
        return;
    const PrompterStartStateRef state = m_session->startCoordinator()->startState();
    // show() tells whether the layer has to be placed again; otherwise the layout is left alone.
    if (m_startLayer->show(prompterStartLayerContent(m_container, *state)))
        layoutBody();
}

// Runs on a body resize, after each rebuild and when the start layer asks for it. The start layer
// is placed with the reading line's position, so this also has to follow changes to the script's
// geometry.
void TeleprompterScreen::layoutBody()
{
    if (!m_body)
        return;
    const QRect area = m_body->rect();
    const bool controlsVisible = m_container.read(prompterControlsVisibleProvider);
    // The script area covers the whole body, also beneath the bars, so toggling the controls does
    // not change its size.
    m_scriptArea->setGeometry(area);
    m_marks->place(area.width(), controlsVisible);
    m_startLayer->place(area, readingLineSpan());
    // Bottom to top: script, status marks, start layer.
    m_marks->raise();
    m_startLayer->raise();
}

std::optional<ReadingLineSpan> TeleprompterScreen::readingLineSpan() const
{
    // The script view's layout is unmirrored; its anchor line and reading area go onto the body.
    const PrompterLayoutGeometry &geometry = m_scriptView->model().geometry();
    // Without a line height there is no laid-out line to keep clear of.
    if (geometry.lineHeight <= 0)
        return std::nullopt;
    // Two steps: from layout to view coordinates, where mirroring is applied, then from the view
    // to the body.
    auto bodyY = [this](double viewY) {
        return m_scriptView->mapTo(m_body, m_scriptView->toWidget(QPointF(0, viewY)).toPoint()).y();
    };
    // A vertical flip swaps the edges, hence the min and max below. With the anchor at 200 and a
    // line height of 40 the edges are 180 and 220; flipped in a view 600 high whose top is the
    // body's, they become 420 and 380, and the span runs from 380 to 420.
    const int lineA = bodyY(geometry.anchorY - geometry.lineHeight / 2);
    const int lineB = bodyY(geometry.anchorY + geometry.lineHeight / 2);
    const int readingA = bodyY(geometry.readingTop);
    const int readingB = bodyY(geometry.readingBottom);
    // The last two values stand for no bars: the free area reaches from 0 to the body's full
    // height.
    ReadingLineSpan span{
        std::min(lineA, lineB), std::max(lineA, lineB), std::min(readingA, readingB), std::max(readingA, readingB), 0,
        m_body->height()};
    // The bars lie over the body while they show.
    if (m_chrome && m_container.read(prompterControlsVisibleProvider)) {
        // Both points are mapped to the chrome, a common ancestor, and subtracted to get body
        // coordinates. A bar ending at 48 over a body starting at 10 gives 38.
        if (const QWidget *top = m_chrome->statusBar(); top && top->isVisible())
            span.barsTop = top->mapTo(m_chrome, QPoint(0, top->height())).y() - m_body->mapTo(m_chrome, QPoint()).y();
        // Here the bar's top edge counts, since the free area ends where the transport bar begins.
        if (const QWidget *bottom = m_chrome->transportBar(); bottom && bottom->isVisible())
            span.barsBottom = bottom->mapTo(m_chrome, QPoint()).y() - m_body->mapTo(m_chrome, QPoint()).y();
    }
    return span;
}

// ---- actions --------------------------------------------------------------------------------

bool TeleprompterScreen::handleMaybePop()
{
    // A repeated back request is harmless, because exitPrompterSession() returns once m_closing is
    // set.
    exitPrompterSession();
    return false;
}

void TeleprompterScreen::toggleVoiceFollow()
{
    if (m_closing)
        return;
    m_session->toggleVoiceFollow();
}

void TeleprompterScreen::exitPrompterSession()
{
    if (m_closing)
        return;
    // Set before the session is called, so anything the exit triggers already finds the actions
    // blocked. It is not reset afterwards: an exit that has begun keeps this screen's commands off
    // for good.
    m_closing = true;
    m_session->exitPrompterSession();
}

// One press does one thing: an open popup is closed first, and only without one does Escape act on
// the prompter.
void TeleprompterScreen::handleEscapeCommand()
{
    if (m_closing)
        return;
    QWidget *popup = QApplication::activePopupWidget();
    // Qt's active popup covers menus and the like; other popup windows are looked up from the
    // widget with the focus.
    if (!popup)
        popup = popupWindowOf(QApplication::focusWidget());
    // The prompter's own window must not count as a popup, or Escape would close it here.
    if (popup && popup != window()) {
        // Rejecting ends a dialog with its cancel result, so code waiting for an answer gets one.
        if (auto *dialog = qobject_cast<QDialog *>(popup))
            dialog->reject();
        else
            popup->close();
        return;
    }
    handleDesktopEscape();
}

// Revealing leaves the prompter open, so the next press is judged again by the visibility at that
// time.
void TeleprompterScreen::handleDesktopEscape()
{
    switch (desktopEscapeActionFor(m_container.read(prompterControlsVisibleProvider))) {
    case DesktopEscapeAction::exit:
        exitPrompterSession();
        break;
    case DesktopEscapeAction::revealControls:
        revealPrompterControls();
        break;
    }
}

void TeleprompterScreen::togglePrompterControls()
{
    if (m_closing)
        return;
    setPrompterControlsVisible(!m_container.read(prompterControlsVisibleProvider));
}

// The flag lives in the provider, not in the screen; its watcher does the redrawing.
void TeleprompterScreen::setPrompterControlsVisible(bool visible)
{
    m_container.notifier(prompterControlsVisibleProvider)->setState(visible);
}

void TeleprompterScreen::revealPrompterControls()
{
    m_container.read(prompterChromeControllerProvider)->revealPrompterControls();
}

void TeleprompterScreen::openSettingsFromPrompter()
{
    if (m_closing)
        return;
    // The settings screen over the prompter, where the app provides it; else the menu's settings.
    if (const PrompterSettingsOpener open = m_container.read(prompterSettingsOpenerProvider)) {
        open(this);
        return;
    }
    // The prompter's own handlers set no settings command, so the merged record of the registry is
    // asked.
    const MenuCommandHandlers merged = m_container.notifier(menuCommandRegistryProvider)->mergedMenuCommandHandlers();
    merged.run(MenuSlot::settings);
}

void TeleprompterScreen::stepPrompterFont(int direction)
{
    if (m_closing)
        return;
    // Steps from the size last drawn, with direction giving the sign. If 40 is drawn and the step
    // were 2, a direction of -1 asks for 38. The new size comes back through the settings watcher,
    // whose rebuild moves the base for the next step.
    setPrompterFontSize(m_container, m_buildFontSize + direction * prompterFontStep);
}

void TeleprompterScreen::rewindPrompter()
{
    if (m_closing)
        return;
    m_session->rewindPrompter();
}

void TeleprompterScreen::openQuickEdit()
{
    if (m_closing)
        return;
    // Read again on each call, since the provider may hold no editor; an empty function tests
    // false and nothing opens.
    if (const PrompterQuickEdit quickEdit = m_container.read(prompterQuickEditProvider))
        quickEdit(this);
}

// ---- host -----------------------------------------------------------------------------------

void TeleprompterScreen::showSnack(const PrompterSnack &snack)
{
    MessageArea *area = MessageArea::of(this);
    // Without a message area the text goes to the log, so it is not lost silently.
    if (!area) {
        logWarning(QStringLiteral("Prompter message without a page: ") + snack.text, QStringLiteral("Teleprompter"));
        return;
    }
    // The current message is hidden first, so the new one takes its place.
    area->hideMessage();
    showPrompterSnack(*area, snack, m_container.read(prompterControlsVisibleProvider));
}

void TeleprompterScreen::hideSnack()
{
    if (MessageArea *area = MessageArea::of(this))
        area->hideMessage();
}

QFuture<bool> TeleprompterScreen::showMicrophoneExplanationDialog(const QString &purpose)
{
    return MicrophoneExplanationDialog::ask(this, purpose);
}

QFuture<bool> TeleprompterScreen::confirmStopRecording()
{
    return askToStopRecording(this);
}

void TeleprompterScreen::closeRoute()
{
    // Set here too, so a close that did not come through exitPrompterSession() also blocks the
    // actions.
    m_closing = true;
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    // A message shown while closing stays readable on the page beneath.
    MessageArea *area = navigator->messageAreaOf(this);
    // Copied before the pop, while this page's message bar still exists. A bar that is no longer
    // visible counts as no message.
    const QString message =
        area && area->currentBar() && area->currentBar()->isVisible() ? area->currentText() : QString();
    // If the navigator refuses, the page stays and its message is not carried over. After a
    // successful pop only local variables are used, not members of this screen.
    if (!navigator->popPage(this))
        return;
    // After the pop the top page is the one that lay beneath.
    if (!message.isEmpty())
        if (MessageArea *beneath = navigator->messageAreaOf(navigator->topPage()))
            beneath->showMessage(message);
}

// ---- events ---------------------------------------------------------------------------------

void TeleprompterScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Done on each show because the window can differ from last time. Qt does not install the same
    // filter twice, so repeated shows do not multiply the events.
    if (window())
        window()->installEventFilter(this);
    // Until the prompter is built there is no body, so the screen itself takes the focus.
    if (m_body)
        m_body->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

void TeleprompterScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
}

// Only observes: the event goes on to the base class and is not consumed. The delayed call has
// this screen as its context, so Qt drops it if the screen is deleted first.
bool TeleprompterScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Later: the window may be on its way out.
    if (watched == window() &&
        (event->type() == QEvent::WindowStateChange || event->type() == QEvent::Hide || event->type() == QEvent::Show))
        QTimer::singleShot(0, this, [this] { onApplicationStateChanged(); });
    return QWidget::eventFilter(watched, event);
}

void TeleprompterScreen::onApplicationStateChanged()
{
    if (m_disposed)
        return;
    QWidget *top = window();
    // A minimized or hidden window counts as hidden even while the application is active, so the
    // session hears of both through one lifecycle state.
    const bool hidden = top && (top->isMinimized() || !top->isVisible());
    m_session->onAppLifecycleChanged(
        appLifecycleStateFor(QGuiApplication::applicationState(), hidden, QCoreApplication::closingDown()));
}

void TeleprompterScreen::changeEvent(QEvent *event)
{
    // Title, status and control texts are made during a rebuild, so a language change needs one.
    // Before the prompter is built there is nothing to renew.
    if (event->type() == QEvent::LanguageChange && m_chrome)
        rebuild();
    QWidget::changeEvent(event);
}
