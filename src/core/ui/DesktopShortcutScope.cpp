/*
 * Turns a key press inside a screen into at most one menu command. The shortcut texts become an
 * ordered table of rows; handleScopedKey takes the first row that matches the key and builds an
 * action for it, which runs the slot's callback or, for the escape row, first tries to close a
 * popup. The focus helpers tell these actions when the key belongs to the focused widget instead.
 * A false result means that nothing ran and the key is still free for others.
 */
#include "core/ui/DesktopShortcutScope.h"

#include "core/MenuShortcuts.h"
#include "core/ui/DesktopKeyRouter.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>
#include <QVBoxLayout>

KeyRoutingScope::KeyRoutingScope(QWidget *parent) : QWidget(parent)
{
    // The scope itself never takes the focus; keys come from the focus widget inside it.
    setFocusPolicy(Qt::NoFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    DesktopKeyRouter::ensureInstalled();
}

void KeyRoutingScope::setChild(QWidget *child)
{
    // Deletion waits for the event loop, so a child can be replaced from code that it is itself
    // running.
    if (m_child)
        m_child->deleteLater();
    m_child = child;
    if (child)
        layout()->addWidget(child);
}

namespace {
bool isEditableTextWidget(const QWidget *widget)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(widget))
        return !line->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    if (const auto *rich = qobject_cast<const QTextEdit *>(widget))
        return !rich->isReadOnly();
    // Spin boxes and combo boxes hold their line edit as a child, so they don't cast to QLineEdit
    // and need tests of their own.
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(widget))
        return !spin->isReadOnly();
    if (const auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->isEditable();
    return false;
}

// The casts also match subclasses, such as QCheckBox through QAbstractButton. Read-only spin boxes
// and combo boxes that can't be edited count here, though isEditableTextWidget turns them down.
bool isKeyHandlingControl(const QWidget *widget)
{
    return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QAbstractItemView *>(widget) ||
           qobject_cast<const QAbstractSlider *>(widget) || qobject_cast<const QComboBox *>(widget) ||
           qobject_cast<const QMenu *>(widget) || qobject_cast<const QTabBar *>(widget) ||
           qobject_cast<const QAbstractSpinBox *>(widget);
}

template<class Predicate>
bool selfOrAncestor(const QWidget *widget, Predicate predicate)
{
    // The window itself is still tested, but the walk ends there: a label in a dialog is not taken
    // to lie inside the widget that is the dialog's parent. A null widget gives false.
    for (const QWidget *w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (predicate(w))
            return true;
    }
    return false;
}

void closePopup(QWidget *popup)
{
    // Rejecting gives a dialog its Rejected result and signal; menus and other popups have no
    // result and are just closed.
    if (auto *dialog = qobject_cast<QDialog *>(popup))
        dialog->reject();
    else
        popup->close();
}
} // namespace

bool isTextEntryFocused(const QWidget *focus, int key)
{
    // Only these keys are withheld for typing and caret movement. A guard key such as F5 gets
    // false here even in a line edit, so its shortcut still runs there.
    switch (key) {
    case Qt::Key_Space:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_E:
    case Qt::Key_Equal:
    case Qt::Key_Minus:
        break;
    default:
        return false;
    }
    return selfOrAncestor(focus, isEditableTextWidget);
}

bool isControlFocused(const QWidget *focus)
{
    return selfOrAncestor(focus, isKeyHandlingControl);
}

QWidget *popupWindowOf(const QWidget *widget)
{
    if (!widget)
        return nullptr;
    QWidget *window = widget->window();
    // An ordinary top-level window gives null, which lets the escape action go on to its next
    // choice.
    if (qobject_cast<QDialog *>(window) || qobject_cast<QMenu *>(window) || window->windowType() == Qt::Popup)
        return window;
    return nullptr;
}

bool MenuCommandAction::invoke(QWidget *focus) const
{
    // Rows without a guard key skip this test, as does a null focus. With Space as guard and a
    // push button focused, isTextEntryFocused is false but isControlFocused is true, so nothing
    // runs and Space presses the button.
    if (guardKey && focus && (isTextEntryFocused(focus, *guardKey) || isControlFocused(focus)))
        return false;
    if (!callback)
        return false;
    // The command runs from a local copy, so the callable outlives whatever the command does to
    // the object that held it.
    const MenuCommand command = callback;
    command();
    return true;
}

bool EscapeCommandAction::invoke(QWidget *focus) const
{
    // Order matters: the popup around the focus goes first, then the one around the scope, and the
    // callback comes last. One press thus closes a dialog without also running the command, and it
    // counts as handled even when the slot is empty.
    if (QWidget *popup = popupWindowOf(focus)) {
        closePopup(popup);
        return true;
    }
    if (QWidget *popup = popupWindowOf(scope)) {
        closePopup(popup);
        return true;
    }
    if (!callback)
        return false;
    const MenuCommand command = callback;
    command();
    return true;
}

std::vector<DesktopShortcutRow> desktopShortcutMap(const PrompterShortcutTexts &shortcuts)
{
    // Row order is priority, because handleScopedKey stops at the first match. A configurable
    // shortcut set to Ctrl+S therefore loses to the save row, and one set to plain E wins over
    // quickEdit.
    std::vector<DesktopShortcutRow> rows;
    // The fixed keys are the menus' own.
    auto fixed = [&rows](MenuSlot slot) { rows.push_back({*menuShortcut(slot), slot}); };
    for (const MenuSlot slot :
         {MenuSlot::newScript, MenuSlot::open, MenuSlot::search, MenuSlot::settings, MenuSlot::save})
        fixed(slot);
    // The escape flag belongs to the stop row, not to a particular key: if stop is rebound, the
    // new key is the one that closes popups. The fallback must be a text that
    // legacyShortcutBinding knows, since its result is dereferenced without a test.
    auto configurable = [&rows](const QString &text, const QString &fallback, MenuSlot slot, bool escape) {
        DesktopShortcutRow row{ShortcutBinding{}, slot, escape};
        if (const auto parsed = parseShortcut(text)) {
            row.binding = *parsed;
            row.guardKey = parsed->key;
        } else {
            row.binding = *legacyShortcutBinding(fallback);
        }
        if (escape)
            row.guardKey.reset();
        rows.push_back(row);
    };
    const PrompterShortcutTexts defaults;
    configurable(shortcuts.togglePrompter, defaults.togglePrompter, MenuSlot::togglePrompter, false);
    configurable(shortcuts.stopPrompter, defaults.stopPrompter, MenuSlot::exitPrompter, true);
    configurable(shortcuts.rewindPrompter, defaults.rewindPrompter, MenuSlot::rewindPrompter, false);
    configurable(shortcuts.increasePrompterFont, defaults.increasePrompterFont, MenuSlot::increaseFontSize, false);
    configurable(shortcuts.decreasePrompterFont, defaults.decreasePrompterFont, MenuSlot::decreaseFontSize, false);
    // The guard lets an E typed into a text field stay a letter.
    rows.push_back({ShortcutBinding{Qt::Key_E}, MenuSlot::quickEdit, false, int(Qt::Key_E)});
    for (const MenuSlot slot :
         {MenuSlot::toggleAlwaysOnTop, MenuSlot::toggleTopStrip, MenuSlot::toggleOutputClickThrough})
        fixed(slot);
    return rows;
}

DesktopShortcutScope::DesktopShortcutScope(const MenuCommandHandlers &handlers, const PrompterShortcutTexts &shortcuts,
                                           QWidget *parent)
    : KeyRoutingScope(parent), m_handlers(handlers), m_rows(desktopShortcutMap(shortcuts))
{
    setObjectName(QStringLiteral("DesktopShortcutScope"));
}

void DesktopShortcutScope::setShortcuts(const PrompterShortcutTexts &shortcuts)
{
    // The table is a snapshot of the texts, so changed settings take effect only through this
    // call; the handlers stay as they are.
    m_rows = desktopShortcutMap(shortcuts);
}

bool DesktopShortcutScope::handleScopedKey(QKeyEvent *event, QWidget *focus)
{
    if (!event)
        return false;
    // A matching row that runs nothing ends the search too; later rows with the same key are not
    // tried. The action copies what it needs and the loop returns straight after, so a command may
    // rebuild m_rows through setShortcuts.
    for (const DesktopShortcutRow &row : m_rows) {
        if (!row.binding.matches(event->key(), event->modifiers()))
            continue;
        // The first row bound to the key decides.
        if (row.escape)
            return EscapeCommandAction{m_handlers.slot(row.slot), this}.invoke(focus);
        return MenuCommandAction{m_handlers.slot(row.slot), row.guardKey}.invoke(focus);
    }
    return false;
}
