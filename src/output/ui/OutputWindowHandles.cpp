/*
 * Gives the window a move handle and a resize handle that work by menu, keyboard and accessibility
 * actions, the resize handle also by mouse. Each subclass supplies entries, a title and a hint;
 * the shared base builds the menu and the accessible texts from them. Menu entries, arrow keys,
 * entry actions and resize drags end in adjust, which hands an offset to the callback given at
 * construction; nothing here moves a window itself.
 */
#include "output/ui/OutputWindowHandles.h"

#include "core/ui/MaterialIcons.h"
#include "output/ui/OutputTexts.h"
#include "teleprompter/chrome/ui/PrompterChromeTheme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

namespace {
constexpr double kStep = 10;

// The handle's entries as accessibility actions beside the press (activate) action.
class WindowHandleAccessible : public QAccessibleWidget
{
public:
    explicit WindowHandleAccessible(OutputWindowHandle *handle) : QAccessibleWidget(handle, QAccessible::Button) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Description)
            return handle()->hint();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override
    {
        QStringList names{pressAction()};
        for (const WindowAdjustEntry &entry : handle()->entries())
            names.append(entry.label);
        return names;
    }
    void doAction(const QString &name) override
    {
        // Opens the menu and drops the returned pointer; the cast to void lets a void function
        // return the expression.
        if (name == pressAction())
            return void(handle()->openMenu());
        // Labels are matched as translated text against a freshly built list, so a name fetched
        // before a language change may find no entry, and then nothing happens.
        for (const WindowAdjustEntry &entry : handle()->entries()) {
            if (entry.label == name)
                return handle()->adjust(entry.offset);
        }
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // The cast holds because the factory below creates this interface for OutputWindowHandle
    // objects only.
    OutputWindowHandle *handle() const { return static_cast<OutputWindowHandle *>(widget()); }
};

QAccessibleInterface *handleAccessibleFactory(const QString &, QObject *object)
{
    if (auto *handle = qobject_cast<OutputWindowHandle *>(object))
        return new WindowHandleAccessible(handle);
    return nullptr;
}

void installHandleAccessibility()
{
    // The static initialiser runs once per process, so creating several handles registers the
    // factory a single time; the comma expression only supplies a value to store.
    static const bool installed = (QAccessible::installFactory(handleAccessibleFactory), true);
    Q_UNUSED(installed);
}

bool hasAny(Qt::KeyboardModifiers modifiers, Qt::KeyboardModifiers any)
{
    return (modifiers & any) != 0;
}

// A key other than an arrow gives a null point, which callers test with isNull. Y grows downwards,
// so Up is (0, -10).
QPointF arrowOffset(int key)
{
    switch (key) {
    case Qt::Key_Left:
        return QPointF(-kStep, 0);
    case Qt::Key_Right:
        return QPointF(kStep, 0);
    case Qt::Key_Up:
        return QPointF(0, -kStep);
    case Qt::Key_Down:
        return QPointF(0, kStep);
    }
    return QPointF();
}

void paintHandleIcon(QWidget *widget, const QString &icon, int size, double rotation)
{
    QPainter painter(widget);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The focus background is drawn before the painter is moved and turned, so it stays upright
    // and follows the widget's rectangle.
    if (widget->hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 31));
        painter.drawRoundedRect(QRectF(widget->rect()).adjusted(1, 1, -1, -1), 8, 8);
    }
    // With the origin at the centre, rotation leaves the icon in place; a size of 24 is then drawn
    // from (-12, -12).
    painter.translate(widget->width() / 2.0, widget->height() / 2.0);
    painter.rotate(rotation);
    const QPixmap pixmap =
        materialIconPixmap(icon, PrompterChromeTheme().mutedForegroundColor, size, widget->devicePixelRatioF());
    painter.drawPixmap(QPointF(-size / 2.0, -size / 2.0), pixmap);
}
} // namespace

QMenu *showWindowAdjustMenu(QWidget *handle, const QList<WindowAdjustEntry> &entries,
                            std::function<void(const QPointF &)> action)
{
    auto *menu = new QMenu(handle);
    // The menu deletes itself after closing, so the returned pointer is good only while it is
    // open.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setStyleSheet(
        QStringLiteral("QMenu { background: #2b2930; color: #e6e0e9; border-radius: 8px; padding: 4px 0; }"
                       "QMenu::item { min-height: 48px; padding: 0 16px; }"
                       "QMenu::item:selected { background: rgba(255,255,255,20); }"));
    // popup returns at once and the action runs later, so the lambda checks that the handle still
    // exists before calling code that may use it.
    QPointer<QWidget> alive = handle;
    for (const WindowAdjustEntry &entry : entries) {
        QAction *item = menu->addAction(entry.label);
        const QPointF offset = entry.offset;
        QObject::connect(item, &QAction::triggered, menu, [alive, action, offset] {
            if (alive)
                action(offset);
        });
    }
    menu->popup(handle->mapToGlobal(QPoint(0, handle->height())));
    return menu;
}

OutputWindowHandle::OutputWindowHandle(std::function<void(const QPointF &)> adjust, QWidget *parent)
    : QWidget(parent), m_adjust(std::move(adjust))
{
    installHandleAccessibility();
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_TranslucentBackground);
}

void OutputWindowHandle::adjust(const QPointF &offset)
{
    if (m_adjust)
        m_adjust(offset);
}

QMenu *OutputWindowHandle::openMenu()
{
    m_menu = showWindowAdjustMenu(this, entries(), [this](const QPointF &offset) { adjust(offset); });
    return m_menu;
}

// Called from each subclass constructor rather than the base one, since title() and hint() reach
// the subclass versions only once the base constructor is done.
void OutputWindowHandle::retranslate()
{
    setAccessibleName(title());
    setAccessibleDescription(hint());
}

void OutputWindowHandle::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

OutputDragHandle::OutputDragHandle(std::function<void(const QPointF &)> move, QWidget *parent)
    : OutputWindowHandle(std::move(move), parent)
{
    setObjectName(QStringLiteral("output-drag-handle"));
    setFixedSize(40, 40);
    retranslate();
}

// The offsets are the same steps the arrow keys give, so menu and keyboard move the window alike.
QList<WindowAdjustEntry> OutputDragHandle::entries() const
{
    return {{outputText(this, QT_TRANSLATE_NOOP("PrompterOutput", "Move window left")), QPointF(-kStep, 0)},
            {outputText(this, QT_TRANSLATE_NOOP("PrompterOutput", "Move window right")), QPointF(kStep, 0)},
            {outputText(this, QT_TRANSLATE_NOOP("PrompterOutput", "Move window up")), QPointF(0, -kStep)},
            {outputText(this, QT_TRANSLATE_NOOP("PrompterOutput", "Move window down")), QPointF(0, kStep)}};
}

QString OutputDragHandle::hint() const
{
    return outputText(
        this,
        QT_TRANSLATE_NOOP(
            "PrompterOutput",
            "Drag to move the window. When focused, press arrow keys to nudge it 10 pt, or use Ctrl+arrow keys."));
}

QString OutputDragHandle::title() const
{
    return outputText(this, QT_TRANSLATE_NOOP("PrompterOutput", "Move prompter window"));
}

void OutputDragHandle::paintEvent(QPaintEvent *)
{
    paintHandleIcon(this, QStringLiteral("drag_handle"), 24, 0);
}

void OutputDragHandle::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers m = event->modifiers();
    const int key = event->key();
    // With Ctrl, Meta or Alt held these keys are passed on; Shift still opens the menu.
    if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) &&
        !hasAny(m, Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier)) {
        openMenu();
        return;
    }
    const QPointF offset = arrowOffset(key);
    // Ctrl is left out of the test, so Right and Ctrl+Right both move by (10, 0).
    if (!offset.isNull() && !hasAny(m, Qt::MetaModifier | Qt::AltModifier | Qt::ShiftModifier)) {
        adjust(offset);
        return;
    }
    // Everything else reaches the window's shortcuts.
    event->ignore();
}

FloatingResizeHandle::FloatingResizeHandle(std::function<void(const QPointF &)> resize,
                                           std::function<void(bool)> dragging, QWidget *parent)
    : OutputWindowHandle(std::move(resize), parent), m_dragging(std::move(dragging))
{
    setObjectName(QStringLiteral("output-resize-handle"));
    setFixedSize(38, 38);
    setCursor(Qt::SizeBDiagCursor);
    retranslate();
}

// For resizing, an offset is a change in size: (0, 10), also given by the Down key, asks for more
// height.
QList<WindowAdjustEntry> FloatingResizeHandle::entries() const
{
    return {{outputText(this, QT_TRANSLATE_NOOP("PrompterOutput", "Increase window width")), QPointF(kStep, 0)},
            {outputText(this, QT_TRANSLATE_NOOP("PrompterOutput", "Decrease window width")), QPointF(-kStep, 0)},
            {outputText(this, QT_TRANSLATE_NOOP("PrompterOutput", "Increase window height")), QPointF(0, kStep)},
            {outputText(this, QT_TRANSLATE_NOOP("PrompterOutput", "Decrease window height")), QPointF(0, -kStep)}};
}

QString FloatingResizeHandle::hint() const
{
    return outputText(
        this, QT_TRANSLATE_NOOP(
                  "PrompterOutput",
                  "Drag to resize the window. When focused, use arrow keys to adjust its width or height by 10 pt."));
}

QString FloatingResizeHandle::title() const
{
    return outputText(this, QT_TRANSLATE_NOOP("PrompterOutput", "Resize prompter window"));
}

void FloatingResizeHandle::paintEvent(QPaintEvent *)
{
    paintHandleIcon(this, QStringLiteral("drag_indicator"), 18, 45);
}

void FloatingResizeHandle::keyPressEvent(QKeyEvent *event)
{
    // Stricter than the move handle: any of the four modifiers, Ctrl included, sends the key on,
    // so Ctrl+arrow does not resize.
    if (hasAny(event->modifiers(), Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier | Qt::ShiftModifier)) {
        event->ignore();
        return;
    }
    const int key = event->key();
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
        openMenu();
        return;
    }
    const QPointF offset = arrowOffset(key);
    if (!offset.isNull()) {
        adjust(offset);
        return;
    }
    event->ignore();
}

void FloatingResizeHandle::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // m_last doubles as the drag flag: it is set from a left press until the release, and moves
    // without it are ignored.
    m_last = event->globalPosition();
    if (m_dragging)
        m_dragging(true);
}

void FloatingResizeHandle::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_last)
        return;
    // The handle moves with the window's corner, so the pointer's own travel is the change.
    const QPointF delta = event->globalPosition() - *m_last;
    // Each step counts from the last one, so the deltas add up to the full travel: x going from
    // 500 to 506 to 509 gives 6, then 3.
    m_last = event->globalPosition();
    adjust(delta);
}

void FloatingResizeHandle::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_last)
        return QWidget::mouseReleaseEvent(event);
    // Cleared before the callback, so the drag is already over when m_dragging hears false.
    m_last.reset();
    if (m_dragging)
        m_dragging(false);
}
