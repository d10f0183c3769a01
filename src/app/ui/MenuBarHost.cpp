/*
 * Builds the main window's menu bar, keeps its items in step with the application and runs the
 * commands behind them. Registered handlers decide which items are enabled; the settings and the
 * top-strip flag decide the texts of three toggles. A click reaches a command through the action's
 * triggered signal, while a key press comes in through runMenuKey, which compares it with the same
 * actions' shortcuts. The bar starts in the host's own layout and moves to the main window on
 * show, so it can be gone before the host is, and m_menuBar is tested before its actions are
 * touched after construction.
 */
#include "app/ui/MenuBarHost.h"

#include "app/ui/AboutTexts.h"
#include "core/DesktopWindowCommands.h"
#include "core/MenuShortcuts.h"
#include "core/analytics/AnalyticsService.h"
#include "core/ui/DesktopShortcutScope.h"
#include "core/ui/MenuCommandRegistry.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {
// The item's text and, after a tab, its key as people here name it ("Super+Alt+T"): QMenu shows
// that in the key column instead of Qt's own names ("Meta+Alt+T").
void setItemText(QAction *action, const QString &text)
{
    // The shortcut must be set on the action before this runs, because the key column is derived
    // from it; an action without a shortcut gets the bare text.
    const QKeySequence keys = action->shortcut();
    if (keys.isEmpty()) {
        action->setText(text);
        return;
    }
    // Only the first key combination of a sequence is shown. An action with Ctrl+Z and the text
    // "Undo" ends up with "Undo", a tab and the label for Ctrl+Z.
    const QKeyCombination combination = keys[0];
    action->setText(text + QLatin1Char('\t') +
                    shortcutMenuLabel(ShortcutBinding::fromKey(combination.key(), combination.keyboardModifiers())));
}

// The six Edit items act on the focused text field, as its own keys would.
template<class Edit>
void editFocused(QWidget *focus, Edit edit)
{
    // A null focus or any other kind of widget fails all three casts and nothing happens.
    // QPlainTextEdit does not derive from QTextEdit, so it needs its own branch. The callable is
    // compiled once for each class, so it may use only methods that all three have.
    if (auto *line = qobject_cast<QLineEdit *>(focus))
        edit(line);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(focus))
        edit(plain);
    else if (auto *rich = qobject_cast<QTextEdit *>(focus))
        edit(rich);
}
bool isTextField(const QWidget *focus)
{
    // Keep these classes the same as in editFocused: runAction claims a key on this answer, so a
    // class accepted here but not handled there would swallow the key without any effect.
    return qobject_cast<const QLineEdit *>(focus) || qobject_cast<const QPlainTextEdit *>(focus) ||
           qobject_cast<const QTextEdit *>(focus);
}
void undoFocused(QWidget *f)
{
    editFocused(f, [](auto *w) { w->undo(); });
}
void redoFocused(QWidget *f)
{
    editFocused(f, [](auto *w) { w->redo(); });
}
void cutFocused(QWidget *f)
{
    editFocused(f, [](auto *w) { w->cut(); });
}
void copyFocused(QWidget *f)
{
    editFocused(f, [](auto *w) { w->copy(); });
}
void pasteFocused(QWidget *f)
{
    editFocused(f, [](auto *w) { w->paste(); });
}
void selectAllFocused(QWidget *f)
{
    editFocused(f, [](auto *w) { w->selectAll(); });
}

MenuBarState menuBarStateOf(ProviderContainer &container)
{
    // The values below are matched to MenuBarState's fields by position. All three are bools, so a
    // swapped pair would still compile and put the check mark on the wrong item.
    const AppSettings settings = container.read(settingsProvider);
    return MenuBarState{settings.mainWindowAlwaysOnTop, container.read(mainWindowTopStripActiveProvider),
                        settings.floatingOutputBodyPassthrough};
}
} // namespace

QString MenuLabels::appMenu()
{
    // Not looked up in the translations, so this menu's title is the same in every language.
    return appTitle();
}
QString MenuLabels::about()
{
    // The context and the English literal together form the lookup key, here and in the labels
    // below, and the literal is what appears when no translation is found. Rewording one detaches
    // it from its existing translations.
    return QCoreApplication::translate("MenuLabels", "About Oratelle");
}
QString MenuLabels::settings()
{
    return QCoreApplication::translate("MenuLabels", "Settings…");
}
QString MenuLabels::quit()
{
    return QCoreApplication::translate("MenuLabels", "Quit Oratelle");
}
QString MenuLabels::fileMenu()
{
    return QCoreApplication::translate("MenuLabels", "File");
}
QString MenuLabels::newScript()
{
    return QCoreApplication::translate("MenuLabels", "New Script");
}
QString MenuLabels::open()
{
    return QCoreApplication::translate("MenuLabels", "Open…");
}
QString MenuLabels::search()
{
    return QCoreApplication::translate("MenuLabels", "Search");
}
QString MenuLabels::save()
{
    return QCoreApplication::translate("MenuLabels", "Save");
}
QString MenuLabels::editMenu()
{
    return QCoreApplication::translate("MenuLabels", "Edit");
}
QString MenuLabels::undo()
{
    return QCoreApplication::translate("MenuLabels", "Undo");
}
QString MenuLabels::redo()
{
    return QCoreApplication::translate("MenuLabels", "Redo");
}
QString MenuLabels::cut()
{
    return QCoreApplication::translate("MenuLabels", "Cut");
}
QString MenuLabels::copy()
{
    return QCoreApplication::translate("MenuLabels", "Copy");
}
QString MenuLabels::paste()
{
    return QCoreApplication::translate("MenuLabels", "Paste");
}
QString MenuLabels::selectAll()
{
    return QCoreApplication::translate("MenuLabels", "Select All");
}
QString MenuLabels::prompterMenu()
{
    return QCoreApplication::translate("MenuLabels", "Prompter");
}
QString MenuLabels::startPause()
{
    return QCoreApplication::translate("MenuLabels", "Start/Pause");
}
QString MenuLabels::exitPrompter()
{
    return QCoreApplication::translate("MenuLabels", "Exit Prompter");
}
QString MenuLabels::rewind()
{
    return QCoreApplication::translate("MenuLabels", "Rewind 15 Seconds");
}
QString MenuLabels::increaseFont()
{
    return QCoreApplication::translate("MenuLabels", "Increase Font Size");
}
QString MenuLabels::decreaseFont()
{
    return QCoreApplication::translate("MenuLabels", "Decrease Font Size");
}
QString MenuLabels::windowMenu()
{
    return QCoreApplication::translate("MenuLabels", "Window");
}
QString MenuLabels::minimize()
{
    return QCoreApplication::translate("MenuLabels", "Minimize");
}
QString MenuLabels::zoom()
{
    return QCoreApplication::translate("MenuLabels", "Zoom");
}
QString MenuLabels::closeWindow()
{
    return QCoreApplication::translate("MenuLabels", "Close Window");
}
// The bare label: applyState puts the check mark in front when the setting is on.
QString MenuLabels::keepOnTop()
{
    return QCoreApplication::translate("MenuLabels", "Keep Main Window on Top");
}
// This and restore() are the two texts of a single item, toggleTopStrip; applyState picks one by
// the top-strip flag.
QString MenuLabels::dock()
{
    return QCoreApplication::translate("MenuLabels", "Dock to Top of Screen");
}
QString MenuLabels::restore()
{
    return QCoreApplication::translate("MenuLabels", "Restore Window");
}
QString MenuLabels::clickThrough()
{
    return QCoreApplication::translate("MenuLabels", "Output Window Click-through");
}

QString appTitle()
{
    return QStringLiteral("Oratelle");
}

MenuBarHost::MenuBarHost(ProviderContainer &container, QWidget *home, QWidget *parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(QStringLiteral("MenuBarHost"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_menuBar = new QMenuBar(this);
    // Keeps the bar an ordinary widget inside the window rather than handing its menus to the
    // platform's global menu bar.
    m_menuBar->setNativeMenuBar(false);
    m_menuBar->setObjectName(QStringLiteral("app-menu-bar"));
    layout->setMenuBar(m_menuBar);
    // The actions must exist before the first applyHandlers and applyState below, which look them
    // up by slot.
    buildAppMenus();

    // In the home the five prompter keys are always their defaults.
    m_scope = new DesktopShortcutScope(MenuCommandHandlers::empty(), PrompterShortcutTexts(), this);
    // The home may be null here: buildMenuBarHost passes none and sets the child afterwards.
    m_scope->setChild(home);
    layout->addWidget(m_scope);

    // The current values are applied once by hand, so the menus are right before anything changes;
    // the subscriptions then carry later changes. The scope must already exist, since
    // applyHandlers uses it without a check.
    auto registry = container.notifier(menuCommandRegistryProvider);
    applyHandlers(registry->mergedMenuCommandHandlers());
    applyState(menuBarStateOf(container));
    m_registrySubscription = container.listen(
        menuCommandRegistryProvider,
        [this](const MenuCommandHandlers &, const MenuCommandHandlers &merged) { applyHandlers(merged); });
    // Runs on every settings change, whichever setting it was; applyState drops those that leave
    // its three values as they were.
    m_settingsSubscription = container.listen(settingsProvider, [this](const AppSettings &, const AppSettings &) {
        applyState(menuBarStateOf(m_container));
    });
    m_topStripSubscription = container.listen(mainWindowTopStripActiveProvider, [this](const bool &, const bool &) {
        applyState(menuBarStateOf(m_container));
    });
    // Done last, when the actions that runMenuKey searches are complete.
    DesktopKeyRouter::ensureInstalled().setMenuKeyTarget(this);
}

MenuBarHost::~MenuBarHost()
{
    // The router holds a pointer to this host, so it is withdrawn before the members go. As for
    // the bar, a null pointer means it was deleted earlier, and one still parented here is deleted
    // with the host's other children.
    DesktopKeyRouter::ensureInstalled().clearMenuKeyTarget(this);
    // A menu bar handed to the main window goes with the host.
    if (m_menuBar && m_menuBar->parentWidget() != this)
        m_menuBar->deleteLater();
}

MenuBarHost *buildMenuBarHost(ProviderContainer &container, const std::function<QWidget *(QWidget *parent)> &buildHome,
                              QWidget *parent)
{
    // The host is already subscribed to the registry when buildHome runs, so commands registered
    // while the home is being built reach the menus.
    auto *host = new MenuBarHost(container, nullptr, parent);
    host->scope()->setChild(buildHome(host->scope()));
    return host;
}

QAction *MenuBarHost::addSlotAction(QMenu *menu, MenuSlot slot, const char *key)
{
    // Created without text; retranslate fills it in once the shortcut is set.
    auto *action = menu->addAction(QString());
    action->setObjectName(QString::fromLatin1(key));
    if (const std::optional<ShortcutBinding> binding = menuShortcut(slot)) {
        const QKeySequence keys(QKeyCombination(binding->qtModifiers(), Qt::Key(binding->key)));
        // Shown in the menu; the keys themselves are routed by DesktopKeyRouter, so Qt's
        // shortcut map never sees them twice.
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WidgetShortcut);
    }
    connect(action, &QAction::triggered, this, [this, slot] {
        // Runs on a copy: a command may change the registry, which makes applyHandlers assign
        // m_handlers while the command is still running.
        const MenuCommandHandlers handlers = m_handlers;
        handlers.run(slot);
    });
    // The map holds one action for each slot, so adding the same slot twice would leave the first
    // item without updates.
    m_slotActions.insert(int(slot), action);
    return action;
}

QAction *MenuBarHost::addEditAction(QMenu *menu, const QKeySequence &keys, const char *key, void (*edit)(QWidget *))
{
    auto *action = menu->addAction(QString());
    action->setObjectName(QString::fromLatin1(key));
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WidgetShortcut);
    // The focused widget is looked up at the moment of the click. When it is not a text field, the
    // click does nothing.
    connect(action, &QAction::triggered, this, [edit] { edit(QApplication::focusWidget()); });
    m_editActions << action;
    // Lets runAction find the edit function for a key press, which does not go through the
    // triggered signal.
    m_editRequests.insert(action, edit);
    return action;
}

void MenuBarHost::buildAppMenus()
{
    m_appMenu = m_menuBar->addMenu(QString());
    m_appMenu->setObjectName(QStringLiteral("menu-app"));
    m_aboutAction = m_appMenu->addAction(QString());
    m_aboutAction->setObjectName(QStringLiteral("menu-about"));
    connect(m_aboutAction, &QAction::triggered, this,
            [this] { QMessageBox::about(this, MenuLabels::about(), aboutDialogText()); });
    addSlotAction(m_appMenu, MenuSlot::settings, "menu-settings");
    m_appMenu->addSeparator();
    m_quitAction = m_appMenu->addAction(QString());
    m_quitAction->setObjectName(QStringLiteral("menu-quit"));
    // Quit is not a slot, so applyHandlers never disables it and runMenuKey has to add it to its
    // candidates separately.
    m_quitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    m_quitAction->setShortcutContext(Qt::WidgetShortcut);
    // Closes the main window as its close button does.
    connect(m_quitAction, &QAction::triggered, this, [this] { window()->close(); });

    m_fileMenu = m_menuBar->addMenu(QString());
    m_fileMenu->setObjectName(QStringLiteral("menu-file"));
    addSlotAction(m_fileMenu, MenuSlot::newScript, "menu-new-script");
    addSlotAction(m_fileMenu, MenuSlot::open, "menu-open");
    addSlotAction(m_fileMenu, MenuSlot::search, "menu-search");
    addSlotAction(m_fileMenu, MenuSlot::save, "menu-save");

    m_editMenu = m_menuBar->addMenu(QString());
    m_editMenu->setObjectName(QStringLiteral("menu-edit"));
    // The order of these six calls is the order of m_editActions, and retranslate assigns the
    // texts by that index.
    addEditAction(m_editMenu, QKeySequence(Qt::CTRL | Qt::Key_Z), "menu-undo", undoFocused);
    addEditAction(m_editMenu, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), "menu-redo", redoFocused);
    m_editMenu->addSeparator();
    addEditAction(m_editMenu, QKeySequence(Qt::CTRL | Qt::Key_X), "menu-cut", cutFocused);
    addEditAction(m_editMenu, QKeySequence(Qt::CTRL | Qt::Key_C), "menu-copy", copyFocused);
    addEditAction(m_editMenu, QKeySequence(Qt::CTRL | Qt::Key_V), "menu-paste", pasteFocused);
    addEditAction(m_editMenu, QKeySequence(Qt::CTRL | Qt::Key_A), "menu-select-all", selectAllFocused);

    m_prompterMenu = m_menuBar->addMenu(QString());
    m_prompterMenu->setObjectName(QStringLiteral("menu-prompter"));
    addSlotAction(m_prompterMenu, MenuSlot::togglePrompter, "menu-start-pause");
    addSlotAction(m_prompterMenu, MenuSlot::exitPrompter, "menu-exit-prompter");
    addSlotAction(m_prompterMenu, MenuSlot::rewindPrompter, "menu-rewind");
    addSlotAction(m_prompterMenu, MenuSlot::increaseFontSize, "menu-increase-font");
    addSlotAction(m_prompterMenu, MenuSlot::decreaseFontSize, "menu-decrease-font");

    m_windowMenu = m_menuBar->addMenu(QString());
    m_windowMenu->setObjectName(QStringLiteral("menu-window"));
    addSlotAction(m_windowMenu, MenuSlot::minimizeWindow, "menu-minimize");
    addSlotAction(m_windowMenu, MenuSlot::zoomWindow, "menu-zoom");
    addSlotAction(m_windowMenu, MenuSlot::closeWindow, "menu-close-window");
    m_windowMenu->addSeparator();
    addSlotAction(m_windowMenu, MenuSlot::toggleAlwaysOnTop, "menu-keep-on-top");
    addSlotAction(m_windowMenu, MenuSlot::toggleTopStrip, "menu-dock");
    addSlotAction(m_windowMenu, MenuSlot::toggleOutputClickThrough, "menu-click-through");
    // Gives every item its first text; it has to follow the calls above because setItemText reads
    // their shortcuts.
    retranslate();
}

void MenuBarHost::retranslate()
{
    if (!m_menuBar)
        return;
    m_appMenu->setTitle(MenuLabels::appMenu());
    setItemText(m_aboutAction, MenuLabels::about());
    setItemText(m_quitAction, MenuLabels::quit());
    m_fileMenu->setTitle(MenuLabels::fileMenu());
    m_editMenu->setTitle(MenuLabels::editMenu());
    m_prompterMenu->setTitle(MenuLabels::prompterMenu());
    m_windowMenu->setTitle(MenuLabels::windowMenu());
    // Holds the thirteen slots with a fixed text. The three toggles are missing because their text
    // depends on the state; applyState writes them below.
    const QList<QPair<MenuSlot, QString>> texts = {
        {MenuSlot::settings, MenuLabels::settings()},
        {MenuSlot::newScript, MenuLabels::newScript()},
        {MenuSlot::open, MenuLabels::open()},
        {MenuSlot::search, MenuLabels::search()},
        {MenuSlot::save, MenuLabels::save()},
        {MenuSlot::togglePrompter, MenuLabels::startPause()},
        {MenuSlot::exitPrompter, MenuLabels::exitPrompter()},
        {MenuSlot::rewindPrompter, MenuLabels::rewind()},
        {MenuSlot::increaseFontSize, MenuLabels::increaseFont()},
        {MenuSlot::decreaseFontSize, MenuLabels::decreaseFont()},
        {MenuSlot::minimizeWindow, MenuLabels::minimize()},
        {MenuSlot::zoomWindow, MenuLabels::zoom()},
        {MenuSlot::closeWindow, MenuLabels::closeWindow()},
    };
    for (const auto &[slot, text] : texts)
        setItemText(m_slotActions.value(int(slot)), text);
    // Must match the addEditAction calls in number and order: index 0 is undo, index 5 is select
    // all.
    const QList<QString> editTexts = {MenuLabels::undo(), MenuLabels::redo(),  MenuLabels::cut(),
                                      MenuLabels::copy(), MenuLabels::paste(), MenuLabels::selectAll()};
    for (int i = 0; i < m_editActions.size(); ++i)
        setItemText(m_editActions[i], editTexts[i]);
    const MenuBarState state = m_state;
    // Flips all three values so that applyState does not return early on an equal state. With
    // {true, false, false} in effect, m_state becomes {false, true, true}, the toggles are
    // rewritten in the new language and m_state is back at {true, false, false}.
    m_state = MenuBarState{!state.alwaysOnTop, !state.topStripActive, !state.outputClickThrough};
    applyState(state);
}

void MenuBarHost::applyHandlers(const MenuCommandHandlers &handlers)
{
    // The record and the scope are updated even when the bar is gone, so the home's shortcuts go
    // on following the registry.
    m_handlers = handlers;
    m_scope->setHandlers(handlers);
    if (!m_menuBar)
        return;
    for (MenuSlot slot : allMenuSlots) {
        // A slot without a menu item yields null and is skipped.
        if (QAction *action = m_slotActions.value(int(slot)))
            action->setEnabled(handlers.has(slot));
    }
}

void MenuBarHost::applyState(const MenuBarState &state)
{
    // Without the bar the new state is not stored either, so state() keeps the last one shown.
    if (state == m_state || !m_menuBar)
        return;
    m_state = state;
    // The mark is part of the text, not a checkable action: with alwaysOnTop set, the item reads
    // "✓ Keep Main Window on Top".
    const QString check = QStringLiteral("✓ ");
    setItemText(actionFor(MenuSlot::toggleAlwaysOnTop),
                state.alwaysOnTop ? check + MenuLabels::keepOnTop() : MenuLabels::keepOnTop());
    setItemText(actionFor(MenuSlot::toggleTopStrip), state.topStripActive ? MenuLabels::restore() : MenuLabels::dock());
    setItemText(actionFor(MenuSlot::toggleOutputClickThrough),
                state.outputClickThrough ? check + MenuLabels::clickThrough() : MenuLabels::clickThrough());
}

QWidget *MenuBarHost::menuWindow() const
{
    return window();
}

bool MenuBarHost::runAction(QAction *action, QWidget *focus)
{
    // The lookup gives a null function for an action that is not an edit item, and the search
    // moves on to quit and the slots.
    if (auto edit = m_editRequests.value(action)) {
        // Outside a text field the key stays with the focused widget.
        if (!isTextField(focus))
            return false;
        edit(focus);
        return true;
    }
    if (action == m_quitAction) {
        window()->close();
        return true;
    }
    // Reverse lookup, with -1 for an action that has no slot. The enabled state is checked here
    // because a key press bypasses QAction, which would itself ignore a disabled item.
    const int slot = m_slotActions.key(action, -1);
    if (slot < 0 || !action->isEnabled())
        return false;
    const MenuCommandHandlers handlers = m_handlers;
    return handlers.run(MenuSlot(slot));
}

bool MenuBarHost::runMenuKey(const QKeyEvent *event, QWidget *focus)
{
    if (!m_menuBar)
        return false;
    // Qt marks keys of the numeric pad with an extra modifier; removing it lets them match
    // shortcuts written without it.
    const QKeySequence pressed(QKeyCombination(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(event->key())));
    QAction *bound = nullptr;
    // Slots come before edit items and quit, so a slot wins a shared key. The order among the
    // slots is that of a QHash, which is unspecified, so no two of them should share a key. A
    // disabled action still counts as the match and ends the search.
    const QList<QAction *> candidates = m_slotActions.values() + m_editActions + QList<QAction *>{m_quitAction};
    for (QAction *action : candidates) {
        if (!action->shortcut().isEmpty() && action->shortcut() == pressed) {
            bound = action;
            break;
        }
    }
    if (!bound)
        return false;
    if (QWidget *modal = QApplication::activeModalWidget()) {
        // Quitting is a close request like any other: a dialog holding unsaved text asks first
        // through its close guard.
        if (bound == m_quitAction)
            return runAction(bound, focus);
        // Qt blocks the window below; only a record registered for this dialog serves it.
        const int slot = m_slotActions.key(bound, -1);
        // Edit keys have no slot and return false here, which leaves them to the dialog's own text
        // field. The action's enabled state is not consulted, because it reflects the merged
        // handlers and not this dialog's record.
        auto registry = m_container.notifier(menuCommandRegistryProvider);
        const MenuCommandHandlers *record = registry->recordForModalDialog(modal);
        if (slot < 0 || !record)
            return false;
        // Copied because the registry owns the record and the command may change the registry, for
        // instance by closing the dialog.
        const MenuCommandHandlers copy = *record;
        return copy.run(MenuSlot(slot));
    }
    return runAction(bound, focus);
}

void MenuBarHost::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // On the main window the menu bar stays above every page pushed over the home.
    if (auto *mainWindow = qobject_cast<QMainWindow *>(window());
        mainWindow && m_menuBar && mainWindow->menuBar() != m_menuBar) {
        // Released from the host's layout first, since the main window's layout takes the bar over
        // and becomes its parent. The check above makes later shows do nothing once the bar is in
        // place; in a window that is not a QMainWindow the bar stays in the host.
        layout()->setMenuBar(nullptr);
        mainWindow->setMenuBar(m_menuBar);
    }
}

void MenuBarHost::changeEvent(QEvent *event)
{
    // Qt sends this event when a translator is installed or removed, so the labels are looked up
    // again and the existing actions keep their shortcuts and connections.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}
