#pragma once
// The single point where key presses meet the menu bar and the shortcut scopes: an
// application event filter, installed once (by the first scope or the menu bar's host).
//
// For a key press:
// 1. With Ctrl or Super held, the menu's enabled item bound to the key runs (MenuKeyTarget).
// 2. Otherwise, or when no menu item took it, the scopes around the focus widget (innermost
//    first, within its window) each get the key until one runs something.
// 3. The key then goes to the focus widget as usual; a plain key that nobody took (it
//    reaches the menu's window unaccepted) runs its enabled menu item.
// Dialogs and popups thus keep Esc and their own keys. A widget with the property
// capturesAllKeys set (a shortcut recorder) gets every key unrouted.
#include <QObject>
#include <QPointer>

class QKeyEvent;
class QWidget;

class MenuKeyTarget
{
public:
    virtual ~MenuKeyTarget() = default;
    // The window whose unclaimed plain keys go to the menu.
    virtual QWidget *menuWindow() const = 0;
    // Runs the enabled menu item bound to the key; false when none did.
    virtual bool runMenuKey(const QKeyEvent *event, QWidget *focus) = 0;
};

class DesktopKeyRouter : public QObject
{
    Q_OBJECT
public:
    static DesktopKeyRouter &ensureInstalled();

    void setMenuKeyTarget(MenuKeyTarget *target) { m_menu = target; }
    void clearMenuKeyTarget(MenuKeyTarget *target)
    {
        if (m_menu == target)
            m_menu = nullptr;
    }
    // Steps 1 and 2 for a key sent to receiver; true when the key ran something.
    bool route(QKeyEvent *event, QWidget *receiver);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DesktopKeyRouter() = default;
    bool routeScopes(QKeyEvent *event, QWidget *focus);

    MenuKeyTarget *m_menu = nullptr;
    const QEvent *m_delivering = nullptr;
};
