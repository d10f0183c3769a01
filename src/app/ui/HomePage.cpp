/*
 * Builds the desktop home and ties its shell to the application's state. The constructor fills two
 * sets of callbacks for the shell and subscribes to the settings, the script list and the selected
 * id; a change in any of them runs refresh(), which pushes all three into the shell and registers
 * the menu again. Commands that need another section go through switchDesktopSection(), which
 * first tries to close a page above the home and answers through a future. Callbacks that need the
 * screen hold a QPointer to it and test it when they run.
 */
#include "app/ui/HomePage.h"

#include "app/DatabaseStartupStep.h"
#include "app/WindowBehavior.h"
#include "app/ui/DesktopSettingsPage.h"
#include "app/ui/HomeAccountPanel.h"
#include "app/ui/HomeActions.h"
#include "app/ui/MenuBarHost.h"
#include "core/AsyncSupport.h"
#include "core/Clock.h"
#include "core/EngineMessengerProvider.h"
#include "core/Log.h"
#include "core/ui/AppTheme.h"
#include "core/ui/MenuCommandRegistry.h"
#include "core/ui/MessageArea.h"
#include "core/ui/Navigator.h"
#include "library/AppDatabase.h"
#include "library/ScriptCollection.h"
#include "library/ScriptProviders.h"
#include "library/ScriptRepository.h"
#include "library/ScriptSearchIndex.h"
#include "settings/SettingsStore.h"

#include <QLineEdit>
#include <QPointer>
#include <QPromise>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The order matters: the shell must exist before the subscriptions and the closing refresh(),
// because refresh() uses m_shell without a check.
DesktopHomeScreen::DesktopHomeScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(u"DesktopHomeScreen"_s);
    QPointer<DesktopHomeScreen> self(this);
    // List entries are summaries, while the actions take whole scripts, so the script is read by
    // id at the moment of the command. If it is no longer active or the read throws, the result is
    // empty and the callers do nothing.
    auto summaryScript = [&container](const ScriptSummary &summary) {
        std::optional<OraScript> script;
        try {
            script = container.read(scriptRepositoryProvider)->findActiveScript(summary.id);
        } catch (const std::exception &error) {
            logWarning(u"Reading the script failed: "_s + QString::fromUtf8(error.what()));
        }
        return script;
    };
    ScriptLibraryActions library;
    library.select = [&container, summaryScript](const ScriptSummary &summary) {
        if (auto script = summaryScript(summary))
            HomeActions(container).selectScript(*script);
    };
    library.start = [self, &container, summaryScript](const ScriptSummary &summary) {
        if (auto script = summaryScript(summary); script && self)
            HomeActions(container).startPrompter(self, *script);
    };
    library.edit = [self, &container, summaryScript](const ScriptSummary &summary) {
        if (auto script = summaryScript(summary); script && self)
            HomeActions(container).editScript(self, *script);
    };
    // The dialog needs only the title and the deletion only the id, so the script is not read
    // first. Its other fields keep their defaults; do not use them in this path.
    library.remove = [self, &container](const ScriptSummary &summary) {
        OraScript script;
        script.id = summary.id;
        script.title = summary.title;
        HomeActions(container).confirmAndDeleteScript(self, script, [self, &container, script] {
            // Looks at the screen again after the confirmation. If it is gone the deletion still
            // goes ahead, and with no context a failure is only logged.
            HomeActions(container).deleteScript(self ? self->shell()->scriptsMessenger() : nullptr, script);
        });
    };
    library.create = [self, &container] {
        if (self)
            HomeActions(container).createNewScript(self);
    };
    library.import = [self, &container] {
        if (self)
            HomeActions(container).importDocumentFromPicker(self);
    };
    library.retry = [&container] { container.invalidate(scriptsProvider); };

    DesktopScriptArea::Actions area;
    area.start = [self, &container](const OraScript &script) {
        if (self)
            HomeActions(container).startPrompter(self, script);
    };
    area.edit = [self, &container](const OraScript &script) {
        if (self)
            HomeActions(container).editScript(self, script);
    };
    area.remove = [self, &container](const OraScript &script) {
        HomeActions(container).confirmAndDeleteScript(self, script, [self, &container, script] {
            HomeActions(container).deleteScript(self ? self->shell()->scriptsMessenger() : nullptr, script);
        });
    };
    area.exportScript = [self, &container](const OraScript &script, std::optional<QRect> origin) {
        if (self)
            HomeActions(container).exportScript(self->shell()->scriptsMessenger(), script, origin);
    };
    // These copies have to be taken here, while library is still whole; it is moved into the shell
    // further down.
    area.create = library.create;
    area.import = library.import;
    area.retry = library.retry;
    // A library found damaged while the app runs can be kept aside for a new one, as at start-up.
    area.damageRecovery = [&container] {
        // The clock is passed as a function, so the time is read when the recovery asks for it.
        return openLibraryDamageRecovery(*container.read(databaseServiceProvider), container,
                                         [] { return appClock().now(); });
    };
    // Unlike summaryScript, this does not log: a read that throws looks to the shell like a script
    // that is not there.
    area.load = [&container](qint64 id) -> std::optional<OraScript> {
        try {
            return container.read(scriptRepositoryProvider)->findActiveScript(id);
        } catch (const std::exception &) {
            return std::nullopt;
        }
    };
    // The database answers text searches on a thread of its own.
    auto contentSearch = [&container](const QString &query, ScriptSearchIndex::Matches done) {
        try {
            container.read(scriptSearchIndexProvider)->search(query, std::move(done));
        } catch (const std::exception &error) {
            logWarning(u"Searching the scripts failed: "_s + QString::fromUtf8(error.what()));
        }
    };
    // The shell calls this to get its settings page. Until then m_settingsPage is null, which is
    // why setSection() tests it before use.
    auto buildSettingsPage = [self, &container](QWidget *parent) -> QWidget * {
        if (!self)
            return nullptr;
        return self->m_settingsPage = new DesktopSettingsPage(
                   container,
                   [self] {
                       if (self)
                           self->setSection(DesktopSection::scripts);
                   },
                   parent);
    };
    m_shell = new DesktopHomeShell(std::move(library), std::move(area), buildSettingsPage, contentSearch, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_shell);
    auto *account = new HomeAccountPanel(container, [self] {
        if (self)
            self->switchDesktopSection(DesktopSection::settings);
    });
    m_shell->accountSlot()->layout()->addWidget(account);
    // The signal below reports only later changes, so the current state is applied once by hand.
    account->setCollapsed(m_shell->sidebarCollapsed());
    connect(m_shell, &DesktopHomeShell::sidebarCollapsedChanged, account, &HomeAccountPanel::setCollapsed);

    BinaryMessenger *messenger = container.read(engineMessengerProvider);
    syncWindowBehavior(container, messenger);
    // Of all the settings only these two concern the window, and the call above has covered their
    // first values. Changing just the theme, for example, skips the window update but still
    // reaches the shell through refresh().
    m_settingsSubscription = container.listen(
        settingsProvider, [this, &container, messenger](const AppSettings &previous, const AppSettings &next) {
            if (previous.mainWindowAlwaysOnTop != next.mainWindowAlwaysOnTop ||
                previous.floatingOutputBodyPassthrough != next.floatingOutputBodyPassthrough)
                syncWindowBehavior(container, messenger);
            refresh();
        });
    // This listener and its neighbours use this without a guard, so their subscriptions are kept
    // as members and do not outlast the screen.
    m_scriptsSubscription =
        container.listen(scriptsProvider, [this](const ScriptListState &, const ScriptListState &) { refresh(); });
    m_selectionSubscription = container.listen(
        selectedScriptIdProvider, [this](const std::optional<qint64> &, const std::optional<qint64> &) { refresh(); });
    refresh();
}

// Uses the same address that registerMenu() registered under. Only the token's address identifies
// the owner; the number it holds has no meaning.
DesktopHomeScreen::~DesktopHomeScreen()
{
    m_container.notifier(menuCommandRegistryProvider)->unregisterMenuCommandsLater(m_menuOwnerToken.get());
}

// Reads every input anew and takes nothing from the listeners, so the constructor and all three
// subscriptions can share it.
void DesktopHomeScreen::refresh()
{
    const AppSettings settings = m_container.read(settingsProvider);
    m_shell->setDark(useDarkTheme(settings.themeMode, systemPrefersDarkTheme()));
    m_shell->setSelectedId(m_container.read(selectedScriptIdProvider));
    m_shell->setScripts(m_container.read(scriptsProvider));
    registerMenu();
}

void DesktopHomeScreen::setSection(DesktopSection section)
{
    // Settings opened anew start at Account, at the top, wherever they were left.
    if (section == DesktopSection::settings && m_section != section && m_settingsPage)
        m_settingsPage->view()->startAtTop();
    // Must come after the test above, which needs the old section to tell opening the settings
    // from already being there. Going from settings to settings keeps the place the user had
    // scrolled to.
    m_section = section;
    m_shell->setSection(section);
    registerMenu();
}

// A page that refuses to close gives false at once and nothing changes. In all other cases the
// answer comes from the timer below.
QFuture<bool> DesktopHomeScreen::switchDesktopSection(DesktopSection section)
{
    Navigator *navigator = Navigator::of(this);
    if (navigator && navigator->canPop() && !navigator->maybePop())
        return readyFuture(false);
    // If the screen is destroyed before the timer fires, the callback is dropped with it. The
    // unfinished promise then cancels its future, and continuations waiting on it do not run.
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QPointer<DesktopHomeScreen> self(this);
    QPointer<Navigator> pages(navigator);
    // After the next frame, when the page above is gone. A page still above the home (one pop
    // per call, or a page that closes itself later) keeps the home's commands from acting.
    QTimer::singleShot(0, this, [self, pages, section, promise] {
        // With one page above the home, the pop leaves nothing to pop: the section is shown and
        // the answer is true. With two, one is still there, so the section stays and the answer is
        // false.
        const bool free = self && !(pages && pages->canPop());
        if (free)
            self->setSection(section);
        promise->addResult(free);
        promise->finish();
    });
    return promise->future();
}

// Starts from the window's commands each time and adds the home's four. Registering repeatedly
// under one token keeps this screen the single owner of them.
void DesktopHomeScreen::registerMenu()
{
    BinaryMessenger *messenger = m_container.read(engineMessengerProvider);
    MenuCommandHandlers handlers = windowMenuCommands(m_container, messenger, this);
    QPointer<DesktopHomeScreen> self(this);
    ProviderContainer &container = m_container;
    // Wraps an action so that it runs only once the scripts section is showing. If New Script is
    // chosen while the prompter refuses to close, the switch answers false and no editor opens.
    // The screen is tested twice, at the command and again after the wait, as it may vanish in
    // between.
    auto thenIfScripts = [self](std::function<void(DesktopHomeScreen *)> action) {
        return [self, action] {
            if (!self)
                return;
            self->switchDesktopSection(DesktopSection::scripts).then(self.data(), [self, action](bool ok) {
                if (ok && self)
                    action(self.data());
            });
        };
    };
    handlers.onNewScript =
        thenIfScripts([&container](DesktopHomeScreen *home) { HomeActions(container).createNewScript(home); });
    handlers.onOpen = thenIfScripts([&container](DesktopHomeScreen *home) {
        HomeActions(container).importDocumentFromPicker(home->shell()->scriptsMessenger());
    });
    handlers.onSearch = thenIfScripts([](DesktopHomeScreen *home) {
        QLineEdit *field = home->shell()->library()->searchField();
        // A hidden field gets no focus; the command then ends with the switch to the scripts.
        if (field->isVisible())
            field->setFocus(Qt::ShortcutFocusReason);
    });
    handlers.onSettings = [self] {
        if (self)
            self->switchDesktopSection(DesktopSection::settings);
    };
    m_container.notifier(menuCommandRegistryProvider)->registerMenuCommands(m_menuOwnerToken.get(), handlers);
}

// The host receives a factory and not a finished screen, so the home is constructed directly under
// the parent the host chooses.
QWidget *buildHomeForPlatform(ProviderContainer &container, QWidget *parent)
{
    return buildMenuBarHost(
        container, [&container](QWidget *homeParent) { return new DesktopHomeScreen(container, homeParent); }, parent);
}
