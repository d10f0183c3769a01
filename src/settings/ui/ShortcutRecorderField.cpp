/*
 * Turns a click and a key press on a framed label into the text form of a shortcut. An event
 * filter on the frame starts capturing on mouse release and passes key presses to keyDown(), which
 * either keeps capturing with an error or stops and reports the text through onChanged. An
 * accepted combination isn't stored here: the shown text changes only when the owner calls
 * setCurrentText(). Changes to the config, text, capture flag or error are followed by refresh(),
 * which rewrites the widgets from them.
 */
#include "settings/ui/ShortcutRecorderField.h"

#include "core/ShortcutBinding.h"
#include "core/ui/MaterialIcons.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

ShortcutRecorderField::ShortcutRecorderField(ShortcutRecorderConfig config, QWidget *parent)
    : QWidget(parent), m_config(std::move(config))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_label = new QLabel(this);
    m_label->setProperty("secondary", true);
    m_toggle = new QFrame(this);
    m_toggle->setObjectName(QStringLiteral("shortcut-capture-toggle"));
    m_toggle->setFocusPolicy(Qt::StrongFocus);
    m_toggle->setCursor(Qt::PointingHandCursor);
    // The router leaves every key to the field while it captures.
    m_toggle->installEventFilter(this);
    m_toggle->setStyleSheet(
        QStringLiteral("#shortcut-capture-toggle { border: 1px solid palette(mid); border-radius: 12px; }"
                       "#shortcut-capture-toggle:focus { border: 1px solid palette(highlight); }"));
    auto *row = new QHBoxLayout(m_toggle);
    row->setContentsMargins(14, 10, 8, 10);
    m_shown = new QLabel(m_toggle);
    m_shown->setObjectName(QStringLiteral("shortcut-capture-label"));
    m_clear = new QToolButton(m_toggle);
    m_clear->setObjectName(QStringLiteral("shortcut-capture-clear"));
    m_clear->setAutoRaise(true);
    m_clear->setIcon(materialIcon(QStringLiteral("close"), palette().color(QPalette::WindowText), 18));
    m_clear->setToolTip(QStringLiteral("Clear"));
    // Clearing only reports an empty text. m_text, and with it the label, stays as it is until the
    // owner answers with setCurrentText().
    connect(m_clear, &QToolButton::clicked, this, [this] {
        if (m_config.onChanged)
            m_config.onChanged(QString());
    });
    row->addWidget(m_shown, 1);
    row->addWidget(m_clear);
    m_errorLabel = new QLabel(this);
    m_errorLabel->setObjectName(QStringLiteral("shortcut-capture-error"));
    QPalette errorPalette = m_errorLabel->palette();
    errorPalette.setColor(QPalette::WindowText, QColor(0xBA, 0x1A, 0x1A));
    m_errorLabel->setPalette(errorPalette);
    column->addWidget(m_label);
    column->addWidget(m_toggle);
    column->addWidget(m_errorLabel);
    refresh();
}

void ShortcutRecorderField::setConfig(ShortcutRecorderConfig config)
{
    m_config = std::move(config);
    refresh();
}

void ShortcutRecorderField::setCurrentText(const QString &text)
{
    m_text = text;
    refresh();
}

QString ShortcutRecorderField::shownText() const
{
    if (m_capturing)
        return m_config.prompt;
    const std::optional<ShortcutBinding> binding = parseShortcut(m_text);
    return binding ? shortcutDisplayLabel(*binding) : QStringLiteral("Not set");
}

void ShortcutRecorderField::startCapturing()
{
    m_capturing = true;
    m_error.clear();
    // Keys go to the focused widget and the filter watches the frame, so without focus here no key
    // press would reach keyDown().
    m_toggle->setFocus(Qt::MouseFocusReason);
    refresh();
}

void ShortcutRecorderField::refresh()
{
    m_label->setText(m_config.label);
    m_shown->setText(shownText());
    QPalette palette = m_shown->palette();
    palette.setColor(QPalette::WindowText, m_capturing ? this->palette().color(QPalette::Highlight)
                                                       : this->palette().color(QPalette::WindowText));
    m_shown->setPalette(palette);
    // Tests the raw text rather than the parsed one: a stored text that doesn't parse is shown as
    // "Not set" but can still be cleared.
    m_clear->setVisible(!m_text.isEmpty());
    m_errorLabel->setText(m_error);
    m_errorLabel->setVisible(!m_error.isEmpty());
    m_toggle->setProperty("capturesAllKeys", m_capturing);
}

bool ShortcutRecorderField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_toggle)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    // A click on the label inside the frame arrives here too, because a plain QLabel passes mouse
    // events up to its parent. A click during a capture just removes the error.
    case QEvent::MouseButtonRelease:
        startCapturing();
        return true;
    case QEvent::ShortcutOverride:
        // Nothing else sees a key while capturing.
        if (m_capturing) {
            // Accepting the override makes Qt deliver the key as an ordinary KeyPress instead of
            // triggering a matching shortcut, so keyDown() gets it.
            event->accept();
            return true;
        }
        return false;
    case QEvent::KeyPress:
        if (!m_capturing)
            return false;
        keyDown(static_cast<QKeyEvent *>(event));
        return true;
    case QEvent::KeyRelease:
        return m_capturing;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void ShortcutRecorderField::keyDown(QKeyEvent *event)
{
    const int key = event->key();
    switch (key) {
    // A modifier alone is only the start of a combination: for Ctrl+R, the Ctrl press returns here
    // and the R press carries Ctrl in its modifiers.
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Shift:
        return;
    case Qt::Key_Escape:
        m_capturing = false;
        m_error.clear();
        refresh();
        return;
    default:
        break;
    }
    // Qt reports Shift+Tab as Key_Backtab. Mapping it to Key_Tab keeps the combination as Tab,
    // with Shift still present in the modifiers.
    const ShortcutBinding binding =
        ShortcutBinding::fromKey(key == Qt::Key_Backtab ? int(Qt::Key_Tab) : key, event->modifiers());
    const QString form = formatShortcut(binding);
    // The order matters: isAvailable is asked only about text that parses back to the same
    // binding. Without an isAvailable callback the combination counts as free. A refusal leaves
    // m_capturing set, so the next key press is another try.
    if (isReservedSystemShortcut(binding)) {
        m_error = m_config.reservedMessage;
    } else if (parseShortcut(form) != binding) {
        // Stored, it would read back as nothing.
        m_error = m_config.unusableMessage;
    } else if (m_config.isAvailable && !m_config.isAvailable(form)) {
        m_error = m_config.inUseMessage;
    } else {
        // Capturing ends and the widgets are refreshed before onChanged runs, since the callback
        // can lead straight back into setCurrentText().
        m_capturing = false;
        m_error.clear();
        refresh();
        if (m_config.onChanged)
            m_config.onChanged(form);
        return;
    }
    refresh();
}
