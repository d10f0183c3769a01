#pragma once
// In-window keyboard shortcuts around a screen. One implementation for the home, the editor
// and the teleprompter; each hands it a MenuCommandHandlers record and its prompter shortcuts.
//
// Keys reach scopes through DesktopKeyRouter, the single routing point: for a key press, the
// scopes around the focus widget (innermost first, within the focus widget's window) each get
// the key until one runs something. A row that runs nothing (guarded, or its slot empty)
// leaves the key to the focus widget.
//
//   auto *scope = new DesktopShortcutScope(handlers, prompterShortcutTextsOf(settings), page);
//   scope->setChild(content);
#include "core/MenuCommandHandlers.h"
#include "core/ShortcutBinding.h"

#include <QWidget>
#include <optional>
#include <vector>

class QKeyEvent;

// A widget that takes keys for the widgets inside it before they do.
class KeyRoutingScope : public QWidget
{
    Q_OBJECT
public:
    explicit KeyRoutingScope(QWidget *parent = nullptr);
    // True when the key ran something and must not reach the focus widget.
    virtual bool handleScopedKey(QKeyEvent *event, QWidget *focus) = 0;
    // Lays child out to fill the scope.
    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }

private:
    QWidget *m_child = nullptr;
};

// Runs a slot's callback; with a guard key, not while a text field (for typing keys) or a
// control that handles keys itself has the focus.
struct MenuCommandAction {
    MenuCommand callback;
    std::optional<int> guardKey;
    // True when the callback ran.
    bool invoke(QWidget *focus) const;
};

// Esc: closes the dialog or menu that holds the focus, else the dialog the scope lies on,
// else runs the callback.
struct EscapeCommandAction {
    MenuCommand callback;
    const QWidget *scope = nullptr;
    bool invoke(QWidget *focus) const;
};

struct DesktopShortcutRow {
    ShortcutBinding binding;
    MenuSlot slot;
    bool escape = false; // EscapeCommandAction, else MenuCommandAction
    std::optional<int> guardKey;
};

// The 14 rows, in order: Ctrl+N, O, F, comma, S; the five configurable prompter keys (an
// unparsable text takes the legacy default of its field and no guard); E; Super+Alt+T, D, P.
std::vector<DesktopShortcutRow> desktopShortcutMap(const PrompterShortcutTexts &shortcuts);

// Space, the four arrows, E, = and - while an editable text field is or holds the focus.
bool isTextEntryFocused(const QWidget *focus, int key);
// The focus lies inside a button, list row, switch, check box, slider or like control.
bool isControlFocused(const QWidget *focus);
// The dialog or menu window holding the widget, when it is one.
QWidget *popupWindowOf(const QWidget *widget);

class DesktopShortcutScope : public KeyRoutingScope
{
    Q_OBJECT
public:
    DesktopShortcutScope(const MenuCommandHandlers &handlers, const PrompterShortcutTexts &shortcuts,
                         QWidget *parent = nullptr);

    void setHandlers(const MenuCommandHandlers &handlers) { m_handlers = handlers; }
    void setShortcuts(const PrompterShortcutTexts &shortcuts);
    const MenuCommandHandlers &handlers() const { return m_handlers; }
    const std::vector<DesktopShortcutRow> &rows() const { return m_rows; }

    bool handleScopedKey(QKeyEvent *event, QWidget *focus) override;

private:
    MenuCommandHandlers m_handlers;
    std::vector<DesktopShortcutRow> m_rows;
};
