/*
 * Plays a text script against the running widgets: runNext takes one line, runLine carries it out
 * and returns an error text or an empty string, and a timer brings control back to runNext. Keys
 * are looked up first as widgets and actions, then as rows of item views and parts painted inside
 * rows. Clicks and keys are queued rather than delivered inside runLine, so a dialog with its own
 * event loop does not hold up the script. runNext, repeatUntil and fail share m_index, which
 * already points past the line being run. A failed line or the end of the list hands an exit code
 * to the finish callback.
 */
#include "app/ui/UiScript.h"

#include "app/ui/ScreenGrab.h"
#include "core/MonotonicClock.h"
#include "core/ui/ElementKeys.h"

#include <QAbstractButton>
#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextEdit>
#include <QTimer>
#include <cstdio>
#include <optional>
#include <utility>

namespace {
// At least one hyphen is required, so "save-button" passes while "save" and Qt's internal
// "qt_scrollarea_viewport" do not. This filters what dump reports; the lookup by key does not use
// it.
bool isElementKey(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-z][a-z0-9]*(-[a-z0-9]+)+$"));
    return pattern.match(name).hasMatch();
}

// Visible top-level windows, dialogs (the active modal first) before the main window.
QList<QWidget *> searchWindows()
{
    QList<QWidget *> windows;
    if (QWidget *modal = QApplication::activeModalWidget())
        windows << modal;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && !windows.contains(w) && qobject_cast<QDialog *>(w))
            windows << w;
    }
    // The second pass takes what the first left, such as the main window. Menus are left out as
    // windows; their actions are reached as descendants of the window that owns them.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && !windows.contains(w) && !qobject_cast<QMenu *>(w))
            windows << w;
    }
    return windows;
}

// A null view means no hit, so callers test that first. The index is not persistent: it must be
// used before the model changes.
struct RowHit {
    QAbstractItemView *view = nullptr;
    QModelIndex index;
    std::optional<QRect> part; // a keyed part of the row (in the viewport), else the whole row
};

struct RowPart {
    QString key;
    QRect rect;
    QString name; // its accessible name
};

// The keyed parts a row's delegate draws (a menu button painted in the row), in the viewport.
QList<RowPart> rowParts(QAbstractItemView *view, const QModelIndex &index)
{
    QList<RowPart> parts;
    QVariantList found;
    QAbstractItemDelegate *delegate = view->itemDelegateForIndex(index);
    // The delegate is asked by method name, so this code needs no knowledge of its class. Checking
    // the signature first keeps Qt from printing a warning for each delegate without the method;
    // such a delegate simply has no parts.
    if (!delegate || delegate->metaObject()->indexOfMethod(elementPartsSignature) < 0 ||
        !QMetaObject::invokeMethod(delegate, "elementParts", Q_RETURN_ARG(QVariantList, found),
                                   Q_ARG(QModelIndex, index), Q_ARG(QRect, view->visualRect(index))))
        return parts;
    for (const QVariant &item : found) {
        const QVariantMap part = item.toMap();
        parts.append({part.value(QStringLiteral("key")).toString(), part.value(QStringLiteral("rect")).toRect(),
                      part.value(QStringLiteral("name")).toString()});
    }
    return parts;
}

RowHit findRow(const QString &key)
{
    for (QWidget *window : searchWindows()) {
        for (QAbstractItemView *view : window->findChildren<QAbstractItemView *>()) {
            if (!view->isVisible() || !view->model())
                continue;
            // The search starts at the first row and stops at the first match. It looks at column
            // 0 of the top level, not at child rows of a tree.
            const QModelIndexList hits =
                view->model()->match(view->model()->index(0, 0), elementKeyRole, key, 1, Qt::MatchExactly);
            if (!hits.isEmpty())
                return {view, hits.first(), std::nullopt};
            // Parts are tried after the row keys of this view, so a row wins over a part with the
            // same key. Rows scrolled out of sight are asked too, which makes the returned
            // rectangle good for the current scroll position alone.
            for (int row = 0; row < view->model()->rowCount(); ++row) {
                const QModelIndex index = view->model()->index(row, 0);
                for (const RowPart &part : rowParts(view, index)) {
                    if (part.key == key)
                        return {view, index, part.rect};
                }
            }
        }
    }
    return {};
}

// The position is in the widget's own coordinates. Both events are sent synchronously, so a
// handler that opens a modal dialog returns here after the dialog closes; callers therefore go
// through later().
void clickAt(QWidget *widget, const QPoint &pos)
{
    // A pointer press lands on the innermost widget under it (a text box's viewport, not its frame).
    QPoint inner = pos;
    if (QWidget *child = widget->childAt(pos)) {
        inner = child->mapFrom(widget, pos);
        widget = child;
    }
    // Focus follows the click as on the desktop, also in a window that is not active (no window manager).
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        // The nearest enabled ancestor that accepts click focus gets it. StrongFocus and
        // WheelFocus contain the ClickFocus bit, TabFocus does not. The walk ends at the window so
        // that focus does not jump to a parent window.
        if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus) {
            w->setFocus(Qt::MouseFocusReason);
            break;
        }
        if (w->isWindow())
            break;
    }
    const QPointF local(inner);
    const QPointF global = widget->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    // The release names the left button as its cause but reports no button as still held, as a
    // real release does.
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// Without a window manager (a bare X server) no window becomes active, so the application has no
// focus widget; the window's own focus widget is then where a person's typing would go.
QWidget *keyTarget()
{
    // An open menu takes the keys, as the desktop routes them.
    if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
        return menu;
    if (QWidget *focus = QApplication::focusWidget())
        return focus;
    QWidget *window = QApplication::activeWindow();
    if (!window) {
        const QList<QWidget *> windows = searchWindows();
        window = windows.isEmpty() ? nullptr : windows.first();
    }
    // A window remembers which child last received setFocus even while it is inactive, so the
    // focus set by clickAt is found here and typed text follows the click.
    if (window && window->focusWidget())
        return window->focusWidget();
    return window;
}

// Without a target the key is dropped silently and the script goes on.
void deliverKey(int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    // The press may destroy its receiver, for example when Escape closes a dialog that deletes
    // itself. The guarded pointer then turns null, and the release goes to whatever would take
    // keys by that time.
    QPointer<QWidget> target = keyTarget();
    if (!target)
        return;
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    if (QWidget *after = target ? target.data() : keyTarget()) {
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(after, &release);
    }
}

// Presses, clicks and keys are delivered from the event loop, each before the next line: an element
// that opens a modal dialog (its own event loop) then leaves the script running to drive it.
template<typename F>
void later(QObject *context, F &&f)
{
    // If the context object is destroyed before its turn, the call is dropped, which is why
    // callers may capture a raw pointer to that same object. runLine queues its input here before
    // runNext queues itself, so the input comes first.
    QTimer::singleShot(0, context, std::forward<F>(f));
}

void sendKey(int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    // The application is the context because the receiver is not known yet: keyTarget is asked at
    // delivery, so a key that moves the focus also redirects the keys after it.
    later(qApp, [key, modifiers, text] { deliverKey(key, modifiers, text); });
}

// A password field's text as the window shows it (masked), never in the clear.
QString lineEditText(const QLineEdit *line)
{
    return line->echoMode() == QLineEdit::Normal ? line->text() : line->displayText();
}

QString widgetText(const QWidget *w)
{
    // Texts are reported raw: a button keeps the & of its mnemonic and a label keeps its markup.
    if (auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->text();
    if (auto *label = qobject_cast<const QLabel *>(w))
        return label->text();
    if (auto *line = qobject_cast<const QLineEdit *>(w))
        return lineEditText(line);
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(w))
        return plain->toPlainText();
    if (auto *rich = qobject_cast<const QTextEdit *>(w))
        return rich->toPlainText();
    if (auto *combo = qobject_cast<const QComboBox *>(w))
        return combo->currentText();
    // A drawn control (a chip, a marker) reads as its accessible name.
    return w->accessibleName();
}

QJsonValue widgetValue(const QWidget *w)
{
    // A slider gives a number, while a spin box gives its shown text with prefix and suffix. Other
    // controls can publish a value through the dynamic property; without one the result is null.
    if (auto *slider = qobject_cast<const QAbstractSlider *>(w))
        return slider->value();
    if (auto *spin = qobject_cast<const QAbstractSpinBox *>(w))
        return spin->text();
    if (auto *combo = qobject_cast<const QComboBox *>(w))
        return combo->currentText();
    if (auto *line = qobject_cast<const QLineEdit *>(w))
        return lineEditText(line);
    if (const QVariant value = w->property(elementValueProperty); value.isValid())
        return QJsonValue::fromVariant(value);
    return QJsonValue::Null;
}

void appendElements(QWidget *window, const QString &windowKind, QJsonArray &elements)
{
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    // findChildren leaves out the window itself, so it is added by hand to let a dialog with its
    // own key appear.
    widgets.prepend(window);
    for (QWidget *w : widgets) {
        // A dialog owned by this window is among its descendants too. Comparing window() keeps its
        // widgets from being listed here under the wrong window kind and again in the dialog's own
        // pass.
        if (!w->isVisible() || (w != window && w->window() != window))
            continue;
        if (isElementKey(w->objectName())) {
            const QPoint at = w->mapTo(window, QPoint(0, 0));
            const auto *button = qobject_cast<const QAbstractButton *>(w);
            elements.append(QJsonObject{{"key", w->objectName()},
                                        {"window", windowKind},
                                        {"x", at.x()},
                                        {"y", at.y()},
                                        {"width", w->width()},
                                        {"height", w->height()},
                                        {"text", widgetText(w)},
                                        {"enabled", w->isEnabled()},
                                        {"checked", button && button->isCheckable() && button->isChecked()},
                                        {"value", widgetValue(w)}});
        }
        // Rows are listed whether or not the view itself has a key.
        if (auto *view = qobject_cast<QAbstractItemView *>(w); view && view->model()) {
            QAbstractItemModel *model = view->model();
            for (int row = 0; row < model->rowCount(); ++row) {
                const QModelIndex index = model->index(row, 0);
                const QString key = index.data(elementKeyRole).toString();
                const QRect rect = view->visualRect(index);
                // Rows wholly outside the viewport are skipped, so a dump can lack a row that
                // click still finds and scrolls to. Partly visible rows stay, with their full
                // rectangle.
                if (key.isEmpty() || !rect.intersects(view->viewport()->rect()))
                    continue;
                const QPoint at = view->viewport()->mapTo(window, rect.topLeft());
                // For a row, "checked" means that it is selected in the view.
                elements.append(
                    QJsonObject{{"key", key},
                                {"window", windowKind},
                                {"x", at.x()},
                                {"y", at.y()},
                                {"width", rect.width()},
                                {"height", rect.height()},
                                {"text", index.data(Qt::DisplayRole).toString()},
                                {"enabled", bool(model->flags(index) & Qt::ItemIsEnabled)},
                                {"checked", view->selectionModel() && view->selectionModel()->isSelected(index)},
                                {"value", QJsonValue::Null}});
                for (const RowPart &part : rowParts(view, index)) {
                    const QPoint partAt = view->viewport()->mapTo(window, part.rect.topLeft());
                    elements.append(QJsonObject{{"key", part.key},
                                                {"window", windowKind},
                                                {"x", partAt.x()},
                                                {"y", partAt.y()},
                                                {"width", part.rect.width()},
                                                {"height", part.rect.height()},
                                                // A drawn control reads as its accessible name.
                                                {"text", part.name},
                                                {"enabled", true},
                                                {"checked", false},
                                                {"value", QJsonValue::Null}});
                }
            }
        }
    }
}

QStringList visibleTexts(QWidget *window)
{
    QStringList texts;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // Texts of dialogs owned by this window are left to the dialogs' own entries in the dump.
        if (!w->isVisible() || w->window() != window)
            continue;
        if (qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w)) {
            const QString text = widgetText(w);
            if (!text.isEmpty())
                texts << text;
        }
    }
    return texts;
}
} // namespace

// Widgets of all windows are tried before any action, so a visible button wins over a menu action
// with the same key. Hidden widgets are passed over, but an action is returned whether or not its
// menu is open. Rows are not covered: callers turn to findRow when this gives null.
QObject *findKeyedElement(const QString &key)
{
    for (QWidget *window : searchWindows()) {
        if (window->objectName() == key)
            return window;
        for (QWidget *w : window->findChildren<QWidget *>(key)) {
            if (w->isVisible())
                return w;
        }
    }
    for (QWidget *window : searchWindows()) {
        if (auto *action = window->findChild<QAction *>(key))
            return action;
    }
    return nullptr;
}

UiScriptRunner::UiScriptRunner(QWidget *mainWindow, QStringList lines, Finish finish, QObject *parent)
    : QObject(parent), m_window(mainWindow), m_lines(std::move(lines)), m_finish(std::move(finish))
{
}

// The runner becomes a child of the main window and is destroyed with it. An unreadable file is
// only noted here; start() reports it, so the finish callback does not run before the caller has
// the runner.
UiScriptRunner *UiScriptRunner::fromFile(const QString &path, QWidget *mainWindow, Finish finish)
{
    QFile file(path);
    QStringList lines;
    const bool readable = file.open(QIODevice::ReadOnly | QIODevice::Text);
    if (readable)
        lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    auto *runner = new UiScriptRunner(mainWindow, lines, std::move(finish), mainWindow);
    if (!readable)
        runner->m_failure = QStringLiteral("cannot read %1").arg(path);
    return runner;
}

void UiScriptRunner::start()
{
    if (!m_failure.isEmpty()) {
        m_index = 0;
        fail(m_failure);
        return;
    }
    // A line that quits ends the script: the quit still handles events while it waits for its
    // disposals, and later lines must not run meanwhile.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { m_quitting = true; });
    // The first line runs from the event loop, after start() has returned.
    QTimer::singleShot(0, this, &UiScriptRunner::runNext);
}

void UiScriptRunner::fail(const QString &reason)
{
    m_failure = reason;
    std::fprintf(stderr, "ui-script: line %d: %s\n", m_index, qPrintable(reason));
    std::fflush(stderr);
    if (m_finish)
        m_finish(1);
}

bool UiScriptRunner::elementShows(const QString &key)
{
    QObject *element = findKeyedElement(key);
    if (auto *widget = qobject_cast<QWidget *>(element))
        return widget->isVisible();
    // An action counts as showing even while its menu is closed, and a row even while it is
    // scrolled out of view.
    return element || findRow(key).view;
}

bool UiScriptRunner::elementEnabled(const QString &key)
{
    QObject *element = findKeyedElement(key);
    if (auto *action = qobject_cast<QAction *>(element))
        return action->isEnabled();
    if (auto *widget = qobject_cast<QWidget *>(element))
        return widget->isEnabled();
    // Rows, row parts and unknown keys end up here as enabled. waitenabled therefore also demands
    // elementShows, which rules out the unknown ones.
    return true;
}

QString UiScriptRunner::repeatUntil(bool holds, qint64 limitMs, int pollMs, const QString &failure, int &delayMs)
{
    if (holds) {
        // The clock is shared by all waiting lines, so it is cleared on success and on failure;
        // otherwise the next wait would inherit the time already spent.
        m_awaitStarted.invalidate();
        return QString();
    }
    // The first unmet check starts the clock and cannot fail, so even a limit of 0 gets a second
    // look. Later checks fail once more than limitMs has passed: await looks about every 50 ms and
    // gives up at the first look after 60000 ms.
    if (!m_awaitStarted.isValid()) {
        m_awaitStarted.start();
    } else if (m_awaitStarted.hasExpired(limitMs)) {
        m_awaitStarted.invalidate();
        return failure;
    }
    // While the fifth line runs, m_index is 5; going back to 4 makes runNext read the same line
    // again. The failure return above comes before this step, so the reported line number stays
    // right.
    --m_index; // this line again
    delayMs = pollMs;
    return QString();
}

void UiScriptRunner::runNext()
{
    // Once the application is quitting, the run ends without calling the finish callback.
    if (m_quitting)
        return;
    // The loop turns only over blank and comment lines; the first real line leaves the function,
    // so each call runs at most one command.
    while (m_index < m_lines.size()) {
        const QString line = m_lines.at(m_index++).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        int delayMs = 0;
        const QString error = runLine(line, delayMs);
        if (!error.isEmpty())
            return fail(error);
        // The next line runs after the events this one caused.
        QTimer::singleShot(delayMs, this, &UiScriptRunner::runNext);
        return;
    }
    if (m_finish)
        m_finish(0);
}

QString UiScriptRunner::runLine(const QString &line, int &delayMs)
{
    // Only the first space splits, so the rest keeps its inner spaces: "choose lang-box United
    // States" gives the command "choose", and its branch splits once more into "lang-box" and
    // "United States". Trailing spaces are already gone, as runNext trims the line.
    const int space = line.indexOf(QLatin1Char(' '));
    const QString command = space < 0 ? line : line.left(space);
    const QString rest = space < 0 ? QString() : line.mid(space + 1);
    if (command == QLatin1String("click")) {
        if (QObject *element = findKeyedElement(rest)) {
            if (auto *action = qobject_cast<QAction *>(element)) {
                if (!action->isEnabled())
                    return QStringLiteral("%1 is disabled").arg(rest);
                later(action, [action] {
                    // As a person's click on a menu item: the open menus close, then it runs.
                    while (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                        menu->close();
                        // A menu that is still the active popup after close() would keep this loop
                        // turning forever.
                        if (QApplication::activePopupWidget() == menu)
                            break;
                    }
                    action->trigger();
                });
                return QString();
            }
            // findKeyedElement returns either an action or a widget, and actions were handled
            // above, so the cast holds.
            auto *widget = static_cast<QWidget *>(element);
            if (!widget->isEnabled())
                return QStringLiteral("%1 is disabled").arg(rest);
            // A button is clicked through its own method, so its place and anything covering it do
            // not matter. Other widgets get real mouse events at their centre.
            if (auto *button = qobject_cast<QAbstractButton *>(widget))
                later(button, [button] { button->click(); });
            else
                later(widget, [widget] { clickAt(widget, widget->rect().center()); });
            return QString();
        }
        const RowHit row = findRow(rest);
        if (!row.view)
            return QStringLiteral("no element %1").arg(rest);
        // Scrolling must come before any rectangle is read, since visualRect depends on the scroll
        // offset. The rectangle in row.part dates from before the scroll and serves only as a sign
        // that a part was meant.
        row.view->scrollTo(row.index);
        QWidget *viewport = row.view->viewport();
        // A part's place is read after the scroll, like the row's.
        QPoint centre = row.view->visualRect(row.index).center();
        if (row.part) {
            for (const RowPart &part : rowParts(row.view, row.index)) {
                if (part.key == rest)
                    centre = part.rect.center();
            }
        }
        later(viewport, [viewport, centre] { clickAt(viewport, centre); });
        return QString();
    }
    if (command == QLatin1String("type")) {
        // Qt's codes for Latin letters are those of the capitals: "a" is sent as Key_A with the
        // text "a", and "A" as the same key with the text "A". No Shift is reported for capitals.
        // Each character is queued as its own press and release.
        for (const QChar ch : rest)
            sendKey(ch == QLatin1Char(' ') ? int(Qt::Key_Space) : int(ch.toUpper().unicode()), Qt::NoModifier, ch);
        return QString();
    }
    if (command == QLatin1String("key")) {
        const QKeySequence sequence = QKeySequence::fromString(rest, QKeySequence::PortableText);
        if (sequence.isEmpty() || sequence[0].key() == Qt::Key_unknown)
            return QStringLiteral("unknown key %1").arg(rest);
        // Only the first combination of a sequence is used.
        const QKeyCombination combination = sequence[0];
        QString text;
        // Shortcuts carry no text, and neither do special keys such as Escape and Return, whose
        // codes start at 0x1000000. "A" thus carries "a", while "Ctrl+S" and "Return" carry
        // nothing.
        if (!(combination.keyboardModifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier)) &&
            combination.key() < 0x1000000)
            text = QString(QChar(int(combination.key()))).toLower();
        sendKey(combination.key(), combination.keyboardModifiers(), text);
        return QString();
    }
    if (command == QLatin1String("choose")) {
        const int split = rest.indexOf(QLatin1Char(' '));
        const QString key = split < 0 ? rest : rest.left(split);
        const QString text = split < 0 ? QString() : rest.mid(split + 1);
        // A missing key and a key of another kind of widget both give null here and share one
        // error.
        auto *combo = qobject_cast<QComboBox *>(findKeyedElement(key));
        if (!combo)
            return QStringLiteral("no drop-down %1").arg(key);
        const int index = combo->findText(text);
        if (index < 0)
            return QStringLiteral("%1 has no item %2").arg(key, text);
        combo->setCurrentIndex(index);
        // Setting the index from code does not emit activated, which Qt keeps for a person's
        // choice, so it is emitted by hand for handlers that listen to it.
        emit combo->activated(index);
        return QString();
    }
    if (command == QLatin1String("resize")) {
        const QStringList size = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool okWidth = false, okHeight = false;
        // value() gives an empty string for a missing number, which fails to parse, so "resize
        // 800" ends in the error below rather than out of range.
        const int width = size.value(0).toInt(&okWidth);
        const int height = size.value(1).toInt(&okHeight);
        if (size.size() != 2 || !okWidth || !okHeight || !m_window)
            return QStringLiteral("resize needs a width and a height");
        m_window->resize(width, height);
        return QString();
    }
    if (command == QLatin1String("close")) {
        // As the title bar's close button: the window is asked, and may refuse.
        if (!m_window)
            return QStringLiteral("no window to close");
        // A refusal is not an error: the result is ignored and the script goes on.
        m_window->close();
        return QString();
    }
    if (command == QLatin1String("wait")) {
        bool ok = false;
        // The parsed number goes straight to runNext as the delay before the next line, so a
        // negative one is refused.
        delayMs = rest.toInt(&ok);
        return ok && delayMs >= 0 ? QString() : QStringLiteral("wait needs milliseconds");
    }
    if (command == QLatin1String("await")) {
        if (rest.isEmpty())
            return QStringLiteral("await needs a file");
        return repeatUntil(QFile::exists(rest), awaitLimitMs, awaitPollMs,
                           QStringLiteral("%1 did not appear").arg(rest), delayMs);
    }
    if (command == QLatin1String("waitfor") || command == QLatin1String("waitenabled")) {
        const QStringList parts = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // One part is a key alone with the default limit; with two, the second must parse as a
        // number. No part, or three and more, leaves ok false.
        bool ok = parts.size() == 1;
        int limitMs = 10000;
        if (parts.size() == 2)
            limitMs = parts.at(1).toInt(&ok);
        if (!ok || limitMs < 0)
            return QStringLiteral("%1 needs a key and optional milliseconds").arg(command);
        if (command == QLatin1String("waitenabled"))
            return repeatUntil(elementShows(parts.at(0)) && elementEnabled(parts.at(0)), limitMs, waitforPollMs,
                               QStringLiteral("%1 did not become enabled").arg(parts.at(0)), delayMs);
        return repeatUntil(elementShows(parts.at(0)), limitMs, waitforPollMs,
                           QStringLiteral("%1 did not show").arg(parts.at(0)), delayMs);
    }
    if (command == QLatin1String("mark")) {
        if (rest.isEmpty())
            return QStringLiteral("mark needs a name");
        std::printf("ui-mark %s %lld\n", qPrintable(rest), static_cast<long long>(monotonicMicros()));
        // Flushing hands the mark to a program reading through a pipe at once instead of when the
        // buffer fills.
        std::fflush(stdout);
        return QString();
    }
    if (command == QLatin1String("shot")) {
        // The main window is the last resort, for when no window is active. grab() renders the
        // widget itself, so the title bar and overlapping windows are not in the picture.
        QWidget *window = QApplication::activeModalWidget();
        if (!window)
            window = QApplication::activeWindow() ? QApplication::activeWindow() : m_window.data();
        if (!window || !window->grab().save(rest, "PNG"))
            return QStringLiteral("cannot write %1").arg(rest);
        return QString();
    }
    if (command == QLatin1String("screens")) {
        if (!grabAllScreens().save(rest, "PNG"))
            return QStringLiteral("cannot write %1").arg(rest);
        return QString();
    }
    if (command == QLatin1String("dump")) {
        QFile file(rest);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QStringLiteral("cannot write %1").arg(rest);
        file.write(QJsonDocument(dump(m_window)).toJson(QJsonDocument::Indented));
        return QString();
    }
    return QStringLiteral("unknown command %1").arg(command);
}

QJsonObject UiScriptRunner::dump(QWidget *mainWindow)
{
    QJsonObject result;
    if (!mainWindow)
        return result;
    result.insert("window", QJsonObject{{"width", mainWindow->width()}, {"height", mainWindow->height()}});
    QJsonValue focus = QJsonValue::Null;
    // The focus widget is often an inner one without a key, so the nearest keyed ancestor within
    // its window is reported, or null if there is none.
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (isElementKey(w->objectName())) {
            focus = w->objectName();
            break;
        }
        if (w->isWindow())
            break;
    }
    result.insert("focus", focus);
    QJsonArray menus;
    if (auto *bar = mainWindow->findChild<QMenuBar *>()) {
        // Bar entries without a menu are skipped. A submenu appears as a plain item, without its
        // own entries.
        for (QAction *menuAction : bar->actions()) {
            QMenu *menu = menuAction->menu();
            if (!menu)
                continue;
            QJsonArray items;
            for (QAction *item : menu->actions()) {
                if (item->isSeparator())
                    continue;
                // The menu shows the key named after the tab.
                const QString text = item->text();
                const qsizetype tab = text.indexOf(QLatin1Char('\t'));
                // "Save\tCtrl+S" is split into the text "Save" and the shortcut "Ctrl+S"; without
                // a tab the shortcut is empty.
                items.append(QJsonObject{{"text", tab < 0 ? text : text.left(tab)},
                                         {"shortcut", tab < 0 ? QString() : text.mid(tab + 1)},
                                         {"enabled", item->isEnabled()}});
            }
            menus.append(QJsonObject{{"title", menu->title()}, {"items", items}});
        }
    }
    result.insert("menus", menus);
    QJsonArray elements;
    appendElements(mainWindow, QStringLiteral("main"), elements);
    QJsonArray dialogs;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // Visible dialogs add their elements to the same array as the main window, told apart by
        // "window", while their titles and texts go into "dialogs". Other top-level windows are
        // left out.
        if (w == mainWindow || !w->isVisible() || !qobject_cast<QDialog *>(w))
            continue;
        appendElements(w, QStringLiteral("dialog"), elements);
        dialogs.append(
            QJsonObject{{"title", w->windowTitle()}, {"texts", QJsonArray::fromStringList(visibleTexts(w))}});
    }
    result.insert("elements", elements);
    result.insert("texts", QJsonArray::fromStringList(visibleTexts(mainWindow)));
    result.insert("dialogs", dialogs);
    return result;
}
