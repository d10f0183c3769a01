/*
 * Hosts the output engine's pages in one stacked layout and decides which of them is on show.
 * Configuration changes, locale updates, handshake results and the failure screen's buttons all
 * change members first and then call rebuild(), which settles the language and after it the page.
 * Handshakes start after a frame and run as coroutines; m_generation and m_alive tell a resumed
 * one whether its result still counts. A new channel replaces the binding, its store and the
 * reading view together.
 */
#include "output/ui/PrompterOutputApp.h"

#include "core/AsyncSupport.h"
#include "core/Log.h"
#include "core/Timers.h"
#include "core/UiEngine.h"
#include "core/ui/AppTheme.h"
#include "output/OutputEngineServices.h"
#include "output/ui/OutputStartupFailureScreen.h"
#include "output/ui/OutputTexts.h"
#include "output/ui/PrompterOutputView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QStackedLayout>
#include <QTranslator>
#include <QVBoxLayout>

namespace {
// Completes the returned future from a single-shot timer, which turns a timer callback into
// something a coroutine can await.
QFuture<void> delayMs(TimerScheduler &timers, int ms)
{
    Completer<void> completer;
    std::shared_ptr<Timer> timer = timers.singleShot(ms, [completer]() mutable { completer.complete(); });
    // The timer lives as long as the completion is awaited.
    QFuture<void> future = completer.future();
    // The continuation has no work to do; its capture is what holds the timer once this function's
    // own pointer is gone.
    whenFinished(future, [timer](QFuture<void>) {});
    return future;
}

// Sends the event synchronously to the root and to its descendants at any depth, since
// findChildren() searches recursively. The list is taken once, so a handler must not delete
// widgets that are still to be visited.
void sendLanguageChange(QWidget *root)
{
    QEvent event(QEvent::LanguageChange);
    QCoreApplication::sendEvent(root, &event);
    for (QWidget *child : root->findChildren<QWidget *>()) {
        QEvent childEvent(QEvent::LanguageChange);
        QCoreApplication::sendEvent(child, &childEvent);
    }
}
} // namespace

// The pages are built before createBinding(), because that ends in rebuild(), which uses the
// stack, the unsupported text and the failure screen. The handshake comes last, when there is a
// store to run it on.
PrompterOutputApp::PrompterOutputApp(UiEngine &engine, PrompterOutputAppConfig config, QWidget *parent)
    : QWidget(parent), m_engine(engine), m_config(std::move(config)),
      m_timers(engine.container().read(outputTimerSchedulerProvider))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    // One dark look only.
    const AppTheme theme = buildDarkTheme();
    setPalette(theme.palette);
    setStyleSheet(theme.styleSheet);

    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_blank = new QWidget(this);
    m_stack->addWidget(m_blank);
    m_unsupported = new QWidget(this);
    m_unsupported->setObjectName(QStringLiteral("output-unsupported-locale"));
    // The root paints no background, so this page has to fill itself with black.
    m_unsupported->setAutoFillBackground(true);
    QPalette black = m_unsupported->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_unsupported->setPalette(black);
    auto *unsupportedLayout = new QVBoxLayout(m_unsupported);
    unsupportedLayout->setContentsMargins(24, 24, 24, 24);
    m_unsupportedText = new QLabel(m_unsupported);
    m_unsupportedText->setAlignment(Qt::AlignCenter);
    m_unsupportedText->setWordWrap(true);
    m_unsupportedText->setStyleSheet(
        QStringLiteral("color: rgba(255,255,255,179); font-size: 16px; background: transparent;"));
    unsupportedLayout->addWidget(m_unsupportedText);
    m_stack->addWidget(m_unsupported);
    m_failure = new OutputStartupFailureScreen(this);
    m_stack->addWidget(m_failure);
    connect(m_failure, &OutputStartupFailureScreen::retryClicked, this, &PrompterOutputApp::retry);
    connect(m_failure, &OutputStartupFailureScreen::closeClicked, this, &PrompterOutputApp::closeOutput);
    connect(m_failure, &OutputStartupFailureScreen::returnClicked, this, &PrompterOutputApp::returnToOutputSelection);

    createBinding();
    // The callback holds a plain this, which is why the destructor drops the timer.
    m_watchdogTimer = m_timers->periodic(2000, [this] { m_engine.guard([this] { watchdogTick(); }); });
    startOutputConnection();
}

PrompterOutputApp::~PrompterOutputApp()
{
    *m_alive = false;
    // m_alive is still held while this body runs, so weak pointers to it have not expired yet. The
    // raised generation is what stops a handshake that resumes during dispose().
    ++m_generation;
    m_watchdogTimer.reset();
    if (m_binding)
        m_binding->dispose();
}

// Needs the old binding, if there is one, to be disposed of already: the new channel is
// constructed before the assignment destroys its predecessor.
void PrompterOutputApp::createBinding()
{
    m_binding = std::make_unique<PrompterOutputViewChannel>(&m_engine.messenger(), &m_engine, m_config.channel);
    PrompterOutputStore *store = m_binding->store().get();
    m_localeListener = store->localeNotifier().addListener([this](const PrompterOutputLocaleState &) { rebuild(); });
    if (m_view)
        m_view->deleteLater();
    // The view is tied to one store, so it is replaced with the binding. The old view stays in the
    // stack until the event loop deletes it; rebuild() chooses the page among the current ones.
    m_view = new PrompterOutputView(m_engine, m_binding->store(), m_config.controlsAutoHideDelayMs, this);
    m_stack->addWidget(m_view);
    rebuild();
}

void PrompterOutputApp::setConfig(const PrompterOutputAppConfig &config)
{
    // On the same channel the binding, view and handshake carry on, and a new initial locale takes
    // effect through rebuild(). A handshake loop that is already running reads the new attempt
    // count and interval from m_config.
    const bool newChannel = config.channel != m_config.channel;
    m_config = config;
    if (!newChannel) {
        rebuild();
        return;
    }
    // Raised before dispose(), so a handshake that fails because of it is already stale and cannot
    // put up the failure screen.
    ++m_generation;
    m_binding->dispose();
    m_startupError = nullptr;
    m_retrying = false;
    createBinding();
    // A closed output stays closed on a new channel too: it gets a binding but no handshake.
    if (!m_closing)
        startOutputConnection();
}

void PrompterOutputApp::watchdogTick()
{
    // The timer keeps running after a close; this test turns its ticks into no-ops.
    if (m_closing || !m_binding || m_binding->isDisposed())
        return;
    m_binding->store()->watchdog().checkFramePump(m_pumpMemory);
}

void PrompterOutputApp::startOutputConnection()
{
    const int generation = ++m_generation;
    PrompterOutputViewChannel *binding = m_binding.get();
    std::weak_ptr<bool> alive = m_alive;
    // By the time the frame ends the widget may be gone, a newer start may have happened or the
    // channel may have changed. The alive test must come first, since the other two read members.
    m_engine.frames().addPostFrameCallback([this, alive, generation, binding](qint64) {
        if (alive.expired() || generation != m_generation || binding != m_binding.get())
            return;
        runHandshake(generation, m_binding->store());
    });
}

// Tries the handshake up to m_config.attempts times. With 3 attempts and 250 ms, failures are
// followed by a wait, a wait, and then the failure screen. The store is a shared pointer taken by
// value, so it outlives the suspensions even if the binding is replaced.
QFuture<void> PrompterOutputApp::runHandshake(int generation, std::shared_ptr<PrompterOutputStore> store)
{
    std::weak_ptr<bool> alive = m_alive;
    // Must be asked after every co_await before a member is touched, as the widget may have been
    // destroyed meanwhile.
    auto current = [this, alive, generation] { return !alive.expired() && generation == m_generation; };
    std::exception_ptr lastError;
    for (int attempt = 1; attempt <= m_config.attempts; ++attempt) {
        try {
            const auto pending = store->startOutputHandshake();
            co_await pending;
            if (!current())
                co_return;
            // A first success has nothing to redraw, because the reading view is already on show.
            if (m_startupError || m_retrying) {
                m_startupError = nullptr;
                m_retrying = false;
                rebuild();
            }
            co_return;
        } catch (...) {
            // C++ allows no co_await inside a catch block, so the error is stored and the wait
            // happens after it.
            lastError = std::current_exception();
        }
        if (!current())
            co_return;
        if (attempt < m_config.attempts) {
            const auto pending2 = delayMs(*m_timers, m_config.retryIntervalMs);
            co_await pending2;
            if (!current())
                co_return;
        }
    }
    if (!current())
        co_return;
    // With an attempt count of 0 the loop is skipped, lastError is null and the reading view
    // stays.
    m_startupError = lastError;
    m_retrying = false;
    rebuild();
}

void PrompterOutputApp::retry()
{
    if (m_retrying || m_closing)
        return;
    // m_startupError is kept during the retry, so the failure screen stays up in its retrying
    // state until the handshake ends.
    m_retrying = true;
    rebuild();
    startOutputConnection();
}

void PrompterOutputApp::closeOutput()
{
    if (m_closing)
        return;
    m_closing = true;
    rebuild();
    ++m_generation;
    // The lambda captures nothing and takes parameters instead: a coroutine copies its parameters
    // into its frame, while captures would die with the lambda when closeOutput() returns.
    auto run = [](QPointer<PrompterOutputApp> app, std::shared_ptr<PrompterOutputStore> store) -> QFuture<void> {
        try {
            const auto pending = store->sendOutputCommand(QStringLiteral("closeOutput"));
            co_await pending;
        } catch (...) {
        }
        // The binding is disposed of whether the command succeeded or failed, provided the widget
        // still exists.
        if (app && app->m_binding)
            app->m_binding->dispose();
    };
    run(QPointer<PrompterOutputApp>(this), m_binding->store());
}

void PrompterOutputApp::returnToOutputSelection()
{
    if (m_closing)
        return;
    ignoringErrors(m_binding->store()->sendOutputCommand(QStringLiteral("showOutputPicker")));
}

std::optional<OutputLocaleCodes> PrompterOutputApp::effectiveLocale() const
{
    if (m_binding) {
        const PrompterOutputLocaleState &state = m_binding->store()->localeNotifier().value();
        // Once the host has sent a locale, the initial one is no longer consulted.
        if (state.received)
            return state.locale;
    }
    if (m_config.initialLocale)
        return OutputLocaleCodes::fromLocale(*m_config.initialLocale);
    return std::nullopt;
}

bool PrompterOutputApp::isLocaleUnsupported() const
{
    const auto locale = effectiveLocale();
    return locale && !isSupportedOutputLocale(*locale);
}

const AppLocalizations &PrompterOutputApp::language() const
{
    if (isLocaleUnsupported())
        return EnglishLocalizations::instance();
    const auto locale = effectiveLocale();
    if (!locale)
        return lookupAppLocalizations(resolveAppLocale(std::nullopt, QLocale::system().uiLanguages()));
    return lookupAppLocalizations(locale->toLocale());
}

void PrompterOutputApp::applyLanguage()
{
    const AppLocalizations &l10n = language();
    // Spares the widgets a retranslation on rebuilds that keep the language. The first call gets
    // through because m_appliedLanguage is still empty.
    if (m_appliedLanguage == l10n.language())
        return;
    m_appliedLanguage = l10n.language();
    delete m_translator;
    m_translator = nullptr;
    if (!l10n.translationName().isEmpty()) {
        m_translator = new QTranslator(this);
        if (!m_translator->load(QStringLiteral(":/i18n/") + l10n.translationName())) {
            logWarning(QStringLiteral("Missing translation %1").arg(l10n.translationName()), QStringLiteral("L10n"));
            delete m_translator;
            m_translator = nullptr;
        }
    }
    setOutputLanguage(this, l10n, m_translator);
    // Sent after setOutputLanguage(), so handlers that fetch their texts again find the new
    // language.
    sendLanguageChange(this);
}

void PrompterOutputApp::rebuild()
{
    // The page tests below run in order of precedence: unsupported language, closed, failed start,
    // reading view.
    applyLanguage();
    if (isLocaleUnsupported()) {
        const OutputLocaleCodes locale = *effectiveLocale();
        m_unsupportedText->setText(unsupportedOutputLanguageName(locale) +
                                   QStringLiteral(" is not available in this release."));
        m_stack->setCurrentWidget(m_unsupported);
        return;
    }
    if (m_closing) {
        m_stack->setCurrentWidget(m_blank);
        return;
    }
    if (m_startupError) {
        m_failure->setState(m_retrying, m_closing);
        m_stack->setCurrentWidget(m_failure);
        return;
    }
    m_stack->setCurrentWidget(m_view);
}

QWidget *PrompterOutputApp::currentPage() const
{
    return m_stack->currentWidget();
}
