#include "app/ui/AppMain.h"

#include "account/AuthProviders.h"
#include "account/BackendClient.h"
#include "account/NetworkError.h"
#include "account/SyncController.h"
#include "app/DatabaseStartupStep.h"
#include "app/PostStartup.h"
#include "app/PromptingSessionAnalytics.h"
#include "app/StartupSteps.h"
#include "app/WindowBehavior.h"
#include "app/analytics/ProductAnalyticsClient.h"
#include "app/review/ReviewPromptService.h"
#include "app/ui/HomePage.h"
#include "app/ui/MainApp.h"
#include "app/ui/MenuBarHost.h"
#include "app/ui/SettingsScreenParts.h"
#include "app/ui/StartupMarks.h"
#include "app/ui/StartupOutputRequest.h"
#include "app/ui/UiScriptHook.h"
#include "core/Clock.h"
#include "core/CrashCapture.h"
#include "core/EngineMessengerProvider.h"
#include "core/Log.h"
#include "core/LoggingBuild.h"
#include "core/PendingDisposals.h"
#include "core/PreferencesStore.h"
#include "core/SharedPreferencesProvider.h"
#include "core/StartupNotices.h"
#include "core/Timers.h"
#include "core/analytics/AnalyticsService.h"
#include "core/analytics/AuthAnalyticsBridge.h"
#include "core/ui/DesktopUrlLauncher.h"
#include "core/ui/MenuCommandRegistry.h"
#include "core/ui/Navigator.h"
#include "language/lexicon/DictionaryLoads.h"
#include "library/DatabaseService.h"
#include "library/ScriptProviders.h"
#include "library/ui/DocumentPickerDialog.h"
#include "library/ui/ScriptEditorPageOpener.h"
#include "library/ui/ShareSheetDialog.h"
#include "output/PrompterOutputMainChannel.h"
#include "output/ui/PrompterOutputScreenLink.h"

#include "speech/session/RecognizerProviders.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace {
// The analytics duties of one run, on the analytics service read when the run starts.
PostStartupAnalytics analyticsFor(ProviderContainer &container)
{
    const std::shared_ptr<AnalyticsService> service = container.read(analyticsServiceProvider);
    PostStartupAnalytics analytics;
    analytics.setupAnalytics = [service] { return service->setupAnalytics(); };
    analytics.logAppFirstOpen = [service, &container] { logAppFirstOpen(*service, container); };
    analytics.startAuthAnalytics = [&container] { container.read(authAnalyticsBridgeProvider)->startAuthAnalytics(); };
    return analytics;
}
} // namespace

// How long quitting waits at most for the disposals that read services (each is bounded by its
// own, shorter limit; this only keeps a fault in one of them from holding the exit), and then
// for the recogniser's disposal (ending its decode worker process).
constexpr int shutdownServiceDisposalLimitMs = 8000;
constexpr int shutdownDisposalLimitMs = 3000;

static QPointer<QMainWindow> &appWindow()
{
    static QPointer<QMainWindow> window;
    return window;
}

namespace {
// Handles events until future has finished or limitMs have passed; true when it finished. Not a
// nested QEventLoop: a quit requested meanwhile (the last window closing again) would end it at once.
bool waitWhileRunning(const QFuture<void> &future, int limitMs)
{
    const QDeadlineTimer deadline(limitMs);
    QTimer wake; // wakes the wait below to look at the deadline
    wake.start(20);
    while (!future.isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return future.isFinished();
}
} // namespace

void shutDownApp()
{
    // Widgets first: they hold subscriptions and services of the container. Deleting the prompter
    // starts its session's release (recogniser, recording session, keep-awake).
    if (QMainWindow *window = appWindow())
        delete window->centralWidget();
    ProviderContainer *container = rootProviderContainer();
    // Those releases read services of the container: they finish before it goes.
    if (container && container->exists(pendingDisposalsProvider)) {
        const QFuture<void> released = container->read(pendingDisposalsProvider)->allDone();
        if (!waitWhileRunning(released, shutdownServiceDisposalLimitMs))
            logWarning(QStringLiteral("Quit did not wait longer for a disposal"), QStringLiteral("App"));
    }
    std::shared_ptr<RecognizerDisposeChain> disposals;
    if (container && container->exists(recognizerDisposeChainProvider))
        disposals = container->read(recognizerDisposeChainProvider);
    std::shared_ptr<PreferencesStore> preferences;
    if (container) {
        try {
            preferences = container->read(sharedPreferencesProvider);
        } catch (const std::exception &) {
            // A container without the store has nothing waiting to be written.
        }
    }
    setRootProviderContainer(nullptr);
    // Disposing the container queues the recogniser's own disposal; it needs no container.
    if (disposals)
        waitWhileRunning(disposals->tail(), shutdownDisposalLimitMs);
    databaseServiceInstance().closeDatabase();
    // Last, once nothing is left to change a setting: what still waits for its deferred write.
    if (preferences)
        preferences->flush();
}

void appMain(QMainWindow &window, std::vector<ProviderOverride> extraOverrides)
{
    // No progress line reaches the console in the build users run.
    if constexpr (!loggingBuild)
        debugLogSink = [](const QString &) {};
    std::shared_ptr<PreferencesStore> preferences = PreferencesStore::open();

    // Transient network failures are not crashes.
    setCrashNetworkErrorFilter([](const QString &errorText) { return isNetworkErrorText(errorText); });
    installCrashHandlers();

    // The main engine's end of the named channels; the host answers on its own endpoint.
    static BinaryMessenger engineMessenger(QStringLiteral("main"));
    // The process-wide output endpoint takes the output channel when it is created: create it
    // now, before any prompter screen registers its own endpoint.
    processPrompterOutputMainChannel(&engineMessenger);
    std::vector<ProviderOverride> overrides{sharedPreferencesProvider.overrideWithValue(preferences),
                                            engineMessengerProvider.overrideWithValue(&engineMessenger),
                                            desktopUrlLauncher(),
                                            productAnalyticsClient(),
                                            countCreatedScriptsForReview(),
                                            authStateSourceFromBackendClient(),
                                            promptingSessionAnalyticsOverride(),
                                            screenPrompterOutputOverride(),
                                            prompterSettingsScreenOverride(),
                                            fileDialogDocumentPicker(),
                                            desktopShareSheet(),
                                            scriptEditorPageOpener(),
                                            syncControllerProvider.overrideWith([](ProviderRef &ref) {
                                                return std::static_pointer_cast<SyncRequester>(
                                                    ref.watch(cloudSyncControllerProvider));
                                            })};
    overrides.insert(overrides.end(), extraOverrides.begin(), extraOverrides.end());
    setRootProviderContainer(std::make_unique<ProviderContainer>(std::move(overrides)));
    ProviderContainer &container = *rootProviderContainer();
    if (const QString aside = preferences->setAsidePath(); !aside.isEmpty()) {
        container.read(startupNoticesProvider)->post([aside] {
            return QCoreApplication::translate("StartupNotices",
                                               "Your preferences could not be read; Oratelle started with its "
                                               "defaults. The damaged file was kept as %1.")
                .arg(aside);
        });
    }

    // The database's maintenance pass (its writes; a first start's demos) never delays the home's
    // first frame: released below once the home is painted, or when the start fails.
    databaseServiceInstance().holdMaintenance();
    static QtTimerScheduler timers;
    auto *app = new MainApp(
        container, [] { return defaultStartupSteps(appDatabaseStartupStep()); },
        [&container](QWidget *parent) { return buildHomeForPlatform(container, parent); },
        [&container](StartupRun *run) {
            try {
                runPostStartup(run, container, timers, analyticsFor(container));
            } catch (...) {
                // Without an analytics service the app simply runs without analytics.
            }
        });
    app->gate()->setRecoveryOffer(damagedDatabaseRecovery(databaseServiceInstance(), [] { return appClock().now(); }));
    window.setCentralWidget(app);
    appWindow() = &window;
    // Static destruction comes after the application object is gone: too late for a database,
    // a worker process or a timer.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &window, [] { shutDownApp(); });
    // Leaving the foreground may be the last chance before the session ends the process.
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, &window,
                     [preferences](Qt::ApplicationState state) {
                         if (state != Qt::ApplicationActive)
                             preferences->flushSoon();
                     });
    app->navigator()->setPageObserver([&container](const QString &name) {
        try {
            container.read(analyticsServiceProvider)->recordScreenView(name);
        } catch (...) {
            // Screen views are best effort, like every analytics call.
        }
    });
    // The dictionaries load and the search index catches up in the background once the home shows,
    // so neither a first Start nor a first search waits for them.
    whenHomeFirstPainted(app->gate(), [alive = container.aliveToken(), &container] {
        if (alive.expired())
            return;
        databaseServiceInstance().releaseMaintenance();
        startDictionaryLoads(container);
        startScriptSearchIndex(container);
    });
    // A failed start keeps the app's menu bar (About, Quit and the Window menu's commands).
    StartupGate *gate = app->gate();
    gate->setFailureFrame([&container](QWidget *failureView) { return new MenuBarHost(container, failureView); });
    QObject::connect(gate, &StartupGate::phaseChanged, gate, [gate, &container](StartupGate::Phase phase) {
        auto registry = container.notifier(menuCommandRegistryProvider);
        if (phase == StartupGate::Phase::failed) {
            databaseServiceInstance().releaseMaintenance();
            registry->registerMenuCommands(gate, windowMenuCommands(container, &engineMessenger, gate));
        } else {
            registry->unregisterMenuCommands(gate);
        }
    });
    if (uiScriptRequested())
        watchUiScript(app->gate(), &window);
    watchStartupOutput(app->gate(), container, &engineMessenger);
    if (startupMarksRequested())
        watchStartupMarks(app->gate());
}
