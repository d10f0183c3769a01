#pragma once
// The main window's menu bar and the home's shortcut scope. The five menus follow the merged
// record of the menu-command registry, the settings and the top-strip flag; every change
// updates the existing actions in place, so registering again never rebuilds anything.
#include "core/MenuCommandHandlers.h"
#include "core/Providers.h"
#include "core/ui/DesktopKeyRouter.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>

class DesktopShortcutScope;
class QAction;
class QMenu;
#include <QMenuBar>

// The three values that change the Window menu's texts.
struct MenuBarState {
    bool alwaysOnTop = false;
    bool topStripActive = false;
    bool outputClickThrough = false;
    bool operator==(const MenuBarState &) const = default;
};

// The menu texts in the UI language in effect (through the translations).
struct MenuLabels {
    static QString appMenu();
    static QString about();
    static QString settings();
    static QString quit();
    static QString fileMenu();
    static QString newScript();
    static QString open();
    static QString search();
    static QString save();
    static QString editMenu();
    static QString undo();
    static QString redo();
    static QString cut();
    static QString copy();
    static QString paste();
    static QString selectAll();
    static QString prompterMenu();
    static QString startPause();
    static QString exitPrompter();
    static QString rewind();
    static QString increaseFont();
    static QString decreaseFont();
    static QString windowMenu();
    static QString minimize();
    static QString zoom();
    static QString closeWindow();
    static QString keepOnTop();
    static QString dock();
    static QString restore();
    static QString clickThrough();
};

// The application's title for the operating system.
QString appTitle();

class MenuBarHost : public QWidget, public MenuKeyTarget
{
    Q_OBJECT
public:
    MenuBarHost(ProviderContainer &container, QWidget *home, QWidget *parent = nullptr);
    ~MenuBarHost() override;

    QMenuBar *menuBar() const { return m_menuBar; }
    DesktopShortcutScope *scope() const { return m_scope; }
    // None once the menu bar is gone.
    QAction *actionFor(MenuSlot slot) const { return m_menuBar ? m_slotActions.value(int(slot)) : nullptr; }
    const MenuCommandHandlers &handlers() const { return m_handlers; }
    MenuBarState state() const { return m_state; }

    QWidget *menuWindow() const override;
    bool runMenuKey(const QKeyEvent *event, QWidget *focus) override;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildAppMenus();
    void applyHandlers(const MenuCommandHandlers &handlers);
    void applyState(const MenuBarState &state);
    void retranslate();
    // With the command's key from the menu shortcut table.
    QAction *addSlotAction(QMenu *menu, MenuSlot slot, const char *key);
    QAction *addEditAction(QMenu *menu, const QKeySequence &keys, const char *key, void (*edit)(QWidget *));
    bool runAction(QAction *action, QWidget *focus);

    ProviderContainer &m_container;
    // Handed to the main window when shown; the window deletes it once another host's bar takes its
    // place (a failed start's host, kept in the gate beside the home's), and the actions below go
    // with it: nothing of the menus is touched after that.
    QPointer<QMenuBar> m_menuBar;
    DesktopShortcutScope *m_scope = nullptr;
    MenuCommandHandlers m_handlers;
    MenuBarState m_state;
    QHash<int, QAction *> m_slotActions;
    QList<QAction *> m_editActions;
    QHash<QAction *, void (*)(QWidget *)> m_editRequests;
    QMenu *m_appMenu = nullptr, *m_fileMenu = nullptr, *m_editMenu = nullptr, *m_prompterMenu = nullptr,
          *m_windowMenu = nullptr;
    QAction *m_aboutAction = nullptr, *m_quitAction = nullptr;
    ProviderSubscription m_registrySubscription;
    ProviderSubscription m_settingsSubscription;
    ProviderSubscription m_topStripSubscription;
};

// The host with the home built inside it (buildHome gets the home's parent): built in place
// rather than moved there, the home's widgets are styled once.
MenuBarHost *buildMenuBarHost(ProviderContainer &container, const std::function<QWidget *(QWidget *parent)> &buildHome,
                              QWidget *parent = nullptr);
