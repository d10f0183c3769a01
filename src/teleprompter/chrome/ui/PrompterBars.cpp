/*
 * Builds the prompter's status and transport bars and the small painted widgets they use. Each bar
 * creates its widgets once in its constructor; from then on setInputs stores a copy of the inputs,
 * binds actions, icons and visibility, and ends in retranslate, which derives the labels from that
 * copy. A language change runs retranslate alone. A control that may not be used is given an empty
 * action, so whether something can be clicked is decided in setInputs and nowhere else.
 */
#include "teleprompter/chrome/ui/PrompterBars.h"

#include "core/ui/MaterialIcons.h"
#include "teleprompter/chrome/MirrorModeLabel.h"
#include "teleprompter/chrome/ui/PrompterIconButton.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <cmath>

namespace {
const QColor ruleColor(255, 255, 255, 51);

void setShown(QWidget *widget, bool shown)
{
    // Asks relative to the parent, so the answer is right while the whole bar is hidden; isVisible
    // would then be false for each child. The widget must therefore have a parent.
    if (widget->isVisibleTo(widget->parentWidget()) != shown)
        widget->setVisible(shown);
}
} // namespace

QString mirrorModeIcon(TextMirrorMode mode)
{
    switch (mode) {
    case TextMirrorMode::horizontal:
        return QStringLiteral("swap_horiz");
    case TextMirrorMode::vertical:
        return QStringLiteral("swap_vert");
    // Off shares the return below with any value not listed, so the toggle has an icon in every
    // case.
    case TextMirrorMode::off:
        break;
    }
    return QStringLiteral("flip");
}

// ---- small pieces ---------------------------------------------------------------------------

ElidedLabel::ElidedLabel(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ElidedLabel::setText(const QString &text)
{
    // The status bar passes its title on each update, so an unchanged one must not trigger a new
    // layout and repaint.
    if (m_text == text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void ElidedLabel::setColor(const QColor &color)
{
    m_color = color;
    update();
}

// Asks for the full text's width. There is no minimum hint to match, so a layout may make the
// label narrower, and paintEvent then shortens the text with an ellipsis.
QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(m_text), metrics.height());
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(m_color);
    painter.setFont(font());
    const QString shown = fontMetrics().elidedText(m_text, Qt::ElideRight, width());
    painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, shown);
}

PrompterStatusChip::PrompterStatusChip(const QString &objectName, QWidget *parent) : QWidget(parent)
{
    setObjectName(objectName);
    QFont f = font();
    f.setPixelSize(13);
    setFont(f);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setMaximumWidth(maxWidth);
}

void PrompterStatusChip::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void PrompterStatusChip::setDotColor(const QColor &color)
{
    if (m_dot == color)
        return;
    m_dot = color;
    update();
}

void PrompterStatusChip::setBorderColor(const QColor &color)
{
    m_border = color;
    update();
}

int PrompterStatusChip::textWidth() const
{
    // Rounded up, with one pixel to spare, so that a text which fits is not elided over a fraction
    // of a pixel: 60.2 becomes 62.
    return int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_text))) + 1;
}

QRect PrompterStatusChip::textRect() const
{
    // 23 is the left padding of 10, the 7 px dot and a gap of 6; the last 10 is the right padding.
    // sizeHint adds up the same parts, so change the two together.
    return QRect(23, 0, width() - 23 - 10, height());
}

QString PrompterStatusChip::shownText() const
{
    return fontMetrics().elidedText(m_text, Qt::ElideRight, textRect().width());
}

QSize PrompterStatusChip::sizeHint() const
{
    // A text width of 62 gives 95 px, and textRect takes 33 off again to leave exactly 62. Beyond
    // maxWidth the chip stops growing and shownText elides the rest.
    return QSize(std::min(10 + 7 + 6 + textWidth() + 10, maxWidth), 28);
}

// Equal to the size hint, so the layout does not squeeze the chip; in the status bar the title
// gives way instead.
QSize PrompterStatusChip::minimumSizeHint() const
{
    return sizeHint();
}

void PrompterStatusChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moved in by half a pixel so the 1 px outline falls on whole pixels and is not cut off at the
    // widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A border colour with zero alpha means no outline at all.
    painter.setPen(m_border.alpha() ? QPen(m_border, 1) : Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 18));
    painter.drawRoundedRect(box, 10, 10);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_dot);
    painter.drawEllipse(QRectF(10, (height() - 7) / 2.0, 7, 7));
    painter.setPen(QColor(255, 255, 255, 179));
    painter.drawText(textRect(), Qt::AlignVCenter | Qt::AlignLeft, shownText());
}

PrompterBarSeparator::PrompterBarSeparator(int boxWidth, QWidget *parent) : QWidget(parent)
{
    setFixedSize(boxWidth, 32);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PrompterBarSeparator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(width() / 2, 4, 1, 24), ruleColor);
}

// ---- status bar -----------------------------------------------------------------------------

DesktopStatusBar::DesktopStatusBar(const PrompterChromeTheme &theme, QWidget *parent) : QWidget(parent), m_theme(theme)
{
    setObjectName(QStringLiteral("desktop-prompter-status-bar"));
    setFixedHeight(int(theme.headerHeight));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(0);
    // Captures the theme by reference, so the lambda must not be kept beyond the constructor.
    auto button = [this, &theme](const char *key, const QString &icon) {
        auto *b = new PrompterIconButton(QString::fromLatin1(key), this);
        b->setMetrics(int(theme.controlSize), int(theme.controlIconSize));
        b->setIconName(icon);
        b->setIconColor(theme.foregroundColor);
        return b;
    };
    m_back = button("desktop-prompter-back", QStringLiteral("arrow_back"));
    m_title = new ElidedLabel(this);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(17);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    m_title->setColor(theme.foregroundColor);
    m_status = new PrompterStatusChip(QStringLiteral("desktop-prompter-status-chip"), this);
    m_interrupted = new PrompterStatusChip(QStringLiteral("desktop-prompter-output-unresponsive-chip"), this);
    m_interrupted->setDotColor(theme.activeColor);
    QColor border = theme.activeColor;
    border.setAlphaF(0.55);
    m_interrupted->setBorderColor(border);
    m_alwaysOnTop = button("desktop-prompter-always-on-top", QStringLiteral("push_pin"));
    m_topStrip = button("desktop-prompter-top-strip", QStringLiteral("vertical_align_top"));
    m_windowSeparator = new PrompterBarSeparator(12, this);
    m_windowSeparator->setObjectName(QStringLiteral("desktop-prompter-window-actions-separator"));
    m_output = button("desktop-prompter-output", QStringLiteral("cast"));
    m_closeSeparator = new PrompterBarSeparator(12, this);
    m_closeSeparator->setObjectName(QStringLiteral("desktop-prompter-close-separator"));
    m_switchOutput = button("desktop-prompter-output-switch", QStringLiteral("swap_horiz"));
    // A widget rather than layout spacing, because it has to vanish together with the switch
    // button; spacing in the row would remain.
    m_switchGap = new QWidget(this);
    m_switchGap->setFixedWidth(8);
    m_closeOutput = button("desktop-prompter-output-close", QStringLiteral("close"));
    m_closeOutput->setIconColor(theme.activeColor);
    m_edit = button("desktop-prompter-edit", QStringLiteral("edit"));
    m_settings = button("desktop-prompter-settings", QStringLiteral("settings"));
    m_more = button("desktop-prompter-secondary-actions", QStringLiteral("more_vert"));

    row->addWidget(m_back);
    row->addSpacing(8);
    // The only item that stretches: it takes whatever width the others leave and so pushes them to
    // the right edge.
    row->addWidget(m_title, 1);
    row->addSpacing(12);
    row->addWidget(m_status);
    row->addSpacing(8);
    row->addWidget(m_interrupted);
    for (QWidget *w : {static_cast<QWidget *>(m_alwaysOnTop), static_cast<QWidget *>(m_topStrip),
                       static_cast<QWidget *>(m_windowSeparator), static_cast<QWidget *>(m_output),
                       static_cast<QWidget *>(m_closeSeparator), static_cast<QWidget *>(m_switchOutput), m_switchGap,
                       static_cast<QWidget *>(m_closeOutput), static_cast<QWidget *>(m_edit),
                       static_cast<QWidget *>(m_settings), static_cast<QWidget *>(m_more)})
        row->addWidget(w, 0, Qt::AlignVCenter);
    m_interrupted->hide();
    m_more->setAction([this] { openSecondaryMenu(); });
    retranslate();
    // Default inputs carry no actions, which puts the buttons in their empty or hidden state until
    // the first real update. This has to follow the creation of all widgets, as it touches nearly
    // every one.
    setInputs({});
}

QString DesktopStatusBar::titleText() const
{
    return m_title->text();
}

void DesktopStatusBar::setInputs(const DesktopPrompterChromeInputs &inputs)
{
    // Stored first, since retranslate and openSecondaryMenu read the copy and not the parameter.
    m_inputs = inputs;
    m_back->setAction(inputs.onBack);
    m_title->setText(inputs.title);
    m_status->setText(inputs.statusText);
    QColor idleDot(255, 255, 255, 97);
    m_status->setDotColor(inputs.isListening ? m_theme.activeColor : idleDot);
    setShown(m_interrupted, inputs.isOutputInterrupted);
    m_alwaysOnTop->setAction(inputs.onToggleAlwaysOnTop);
    m_alwaysOnTop->setSelectedLook(inputs.isAlwaysOnTop);
    QColor pinOff = m_theme.foregroundColor;
    pinOff.setAlphaF(0.6);
    // Pinned, the icon takes the palette's highlight colour; otherwise the theme's foreground at
    // 60 %.
    m_alwaysOnTop->setIconColor(inputs.isAlwaysOnTop ? palette().color(QPalette::Highlight) : pinOff);
    m_topStrip->setAction(inputs.onToggleTopStrip);
    m_topStrip->setSelectedLook(inputs.isTopStripActive);
    m_topStrip->setIconName(inputs.isTopStripActive ? QStringLiteral("fullscreen_exit")
                                                    : QStringLiteral("vertical_align_top"));
    // Exactly one output group: the single output button, or separator, switch and close.
    const bool closeGroup = inputs.isOutputOpen && bool(inputs.onCloseOutput);
    // An open output without a close action does not count as a close group, so the single button
    // shows, provided there is a picker to open. With neither action no output button appears.
    setShown(m_output, !closeGroup && bool(inputs.onShowOutputPicker));
    m_output->setAction(inputs.onShowOutputPicker);
    setShown(m_closeSeparator, closeGroup);
    setShown(m_switchOutput, closeGroup && bool(inputs.onSwitchOutput));
    // Follows the switch button's condition exactly, so no empty 8 px remain before the close
    // button.
    setShown(m_switchGap, closeGroup && bool(inputs.onSwitchOutput));
    m_switchOutput->setAction(inputs.onSwitchOutput);
    setShown(m_closeOutput, closeGroup);
    m_closeOutput->setAction(inputs.onCloseOutput);
    m_edit->setAction(inputs.onEditScript);
    m_settings->setAction(inputs.onOpenSettings);
    setShown(m_more, bool(inputs.onResetFloatingPosition));
    // The button opens the menu instead of resetting directly. The lambda looks at the stored
    // inputs when clicked, so it need not carry the reset action itself.
    m_more->setAction(inputs.onResetFloatingPosition ? std::function<void()>([this] { openSecondaryMenu(); })
                                                     : std::function<void()>());
    // A menu still open would go on offering an action that has just been withdrawn.
    if (!inputs.onResetFloatingPosition && m_menu)
        m_menu->close();
    // Needed on each update and not only on a language change, because the status tooltip and the
    // docking label depend on the inputs.
    retranslate();
}

void DesktopStatusBar::retranslate()
{
    m_back->setLabel(QCoreApplication::translate("TeleprompterScreen", "Back"));
    m_status->setToolTip(m_inputs.isListening ? QCoreApplication::translate("PrompterBars", "Listening — follow active")
                                              : QCoreApplication::translate("PrompterBars", "Idle — not listening"));
    m_interrupted->setText(
        QCoreApplication::translate("PrompterBars", "Connection interrupted — showing the last frame"));
    m_alwaysOnTop->setLabel(QCoreApplication::translate("PrompterBars", "Keep main window on top"));
    m_topStrip->setLabel(m_inputs.isTopStripActive
                             ? QCoreApplication::translate("PrompterBars", "Restore window")
                             : QCoreApplication::translate("PrompterBars", "Dock to top of screen (under camera)"));
    m_output->setLabel(QCoreApplication::translate("PrompterBars", "Prompter output"));
    m_switchOutput->setLabel(QCoreApplication::translate("PrompterBars", "Switch output destination"));
    m_closeOutput->setLabel(QCoreApplication::translate("PrompterBars", "Close output"));
    m_edit->setLabel(QCoreApplication::translate("PrompterBars", "Edit Script"));
    m_settings->setLabel(QCoreApplication::translate("PrompterBars", "Settings"));
    m_more->setLabel(QCoreApplication::translate("PrompterBars", "More controls"));
}

void DesktopStatusBar::openSecondaryMenu()
{
    if (!m_inputs.onResetFloatingPosition)
        return;
    // Each opening builds a new menu, so its text and icon colour match the current language and
    // palette. Deleting null on the first opening does nothing.
    delete m_menu;
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("desktop-prompter-secondary-menu"));
    m_menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 48px; padding: 0 16px 0 12px; }"
                                         "QMenu::icon { padding-left: 12px; }"));
    QAction *reset =
        m_menu->addAction(materialIcon(QStringLiteral("center_focus_strong"), palette().color(QPalette::Text), 20),
                          QCoreApplication::translate("PrompterBars", "Reset floating window position"));
    reset->setObjectName(QStringLiteral("desktop-prompter-reset-floating-position"));
    reset->setData(QStringLiteral("resetFloatingPosition"));
    // The entry keeps its own copy, so it runs the action that was current when the menu opened,
    // even if setInputs has since stored another.
    const auto action = m_inputs.onResetFloatingPosition;
    connect(reset, &QAction::triggered, this, [action] {
        if (action)
            action();
    });
    // popup returns at once, so the menu has to live on in a member after this method ends. It
    // opens at the button's lower left corner.
    m_menu->popup(m_more->mapToGlobal(QPoint(0, m_more->height())));
}

void DesktopStatusBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    const QList<QColor> &stops = m_theme.headerGradient;
    // Spreads the colours evenly from top to bottom: three of them land at 0, 0.5 and 1. A single
    // colour is placed at 0 explicitly, as the formula would divide zero by zero.
    for (int i = 0; i < stops.size(); ++i)
        gradient.setColorAt(stops.size() == 1 ? 0 : double(i) / (stops.size() - 1), stops.at(i));
    painter.fillRect(rect(), gradient);
}

void DesktopStatusBar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

// ---- transport bar --------------------------------------------------------------------------

PrompterTransportBar::PrompterTransportBar(const PrompterChromeTheme &theme, QWidget *parent)
    : QWidget(parent), m_theme(theme)
{
    setObjectName(QStringLiteral("desktop-prompter-transport-bar"));
    setFixedHeight(int(theme.transportBarHeight));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Lets the controls scroll sideways when the window is narrower than the row, so none of them
    // becomes unreachable.
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the content widget grow with the viewport; without it the stretches at both ends of the
    // row would have no spare width to share.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // The scroll area and its content must not paint a background, or they would cover the bar
    // colour drawn in paintEvent.
    m_scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(m_scroll);
    // Has no parent yet; setWidget below hands it to the scroll area.
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(8);
    auto button = [content, &theme](const char *key, const QString &icon) {
        auto *b = new PrompterIconButton(QString::fromLatin1(key), content);
        b->setMetrics(int(theme.controlSize), int(theme.controlIconSize));
        b->setIconName(icon);
        b->setIconColor(theme.foregroundColor);
        return b;
    };
    m_startPause = button("desktop-prompter-start-pause", QStringLiteral("mic"));
    m_startPause->setTonal(true);
    m_mirror = button("desktop-prompter-mirror-toggle", QStringLiteral("flip"));
    m_rewind = button("desktop-prompter-rewind", QStringLiteral("replay"));
    m_stop = button("desktop-prompter-stop", QStringLiteral("stop"));
    m_stop->setIconColor(theme.activeColor);
    auto *rule = new PrompterBarSeparator(24, content);
    m_fontDown = button("desktop-prompter-font-down", QStringLiteral("text_decrease"));
    m_fontValue = new QLabel(content);
    m_fontValue->setObjectName(QStringLiteral("desktop-prompter-font-size"));
    // A fixed width keeps the two font buttons in place when the number gains or loses a digit.
    m_fontValue->setFixedWidth(52);
    m_fontValue->setAlignment(Qt::AlignCenter);
    QFont valueFont = m_fontValue->font();
    valueFont.setPixelSize(15);
    valueFont.setWeight(QFont::DemiBold);
    m_fontValue->setFont(valueFont);
    QPalette valuePalette = m_fontValue->palette();
    valuePalette.setColor(QPalette::WindowText, theme.foregroundColor);
    m_fontValue->setPalette(valuePalette);
    m_fontUp = button("desktop-prompter-font-up", QStringLiteral("text_increase"));
    // Together with the equal stretch after the last control, this centres the row while it fits.
    row->addStretch(1);
    for (QWidget *w :
         {static_cast<QWidget *>(m_startPause), static_cast<QWidget *>(m_mirror), static_cast<QWidget *>(m_rewind),
          static_cast<QWidget *>(m_stop), static_cast<QWidget *>(rule), static_cast<QWidget *>(m_fontDown),
          static_cast<QWidget *>(m_fontValue), static_cast<QWidget *>(m_fontUp)})
        row->addWidget(w, 0, Qt::AlignVCenter);
    row->addStretch(1);
    // Comes after the layout is filled, because QScrollArea expects the widget's layout to be set
    // before it takes the widget over.
    m_scroll->setWidget(content);
    // Starts from the default inputs, so the bar shows 32 as the font size and has no actions
    // until the first real update.
    setInputs({});
}

QString PrompterTransportBar::fontSizeText() const
{
    return m_fontValue->text();
}

void PrompterTransportBar::setInputs(const DesktopPrompterChromeInputs &inputs)
{
    m_inputs = inputs;
    m_startPause->setAction(inputs.onStartPause);
    m_startPause->setIconName(inputs.isListening ? QStringLiteral("pause") : QStringLiteral("mic"));
    m_mirror->setAction(inputs.onToggleMirror);
    m_mirror->setIconName(mirrorModeIcon(inputs.textMirrorMode));
    m_mirror->setSelectedLook(inputs.textMirrorMode != TextMirrorMode::off);
    // Flag and action are both required: with the flag false the button stays empty even if a
    // rewind action was passed. Stop follows the same rule.
    m_rewind->setAction(inputs.canRewind ? inputs.onRewind : std::function<void()>());
    m_stop->setAction(inputs.canStop ? inputs.onStop : std::function<void()>());
    // The limits apply to the exact size, not the rounded one shown below: at 16.4 the bar reads
    // 16 and can still decrease once more, at 16 it cannot.
    m_fontDown->setAction(canDecreasePrompterFont(inputs.fontSize) ? inputs.onDecreaseFont : std::function<void()>());
    m_fontUp->setAction(canIncreasePrompterFont(inputs.fontSize) ? inputs.onIncreaseFont : std::function<void()>());
    // Not a number shows as an empty text, since rounding it to an integer has no defined result.
    // Other sizes are rounded for display only, so 31.6 reads 32.
    m_fontValue->setText(std::isnan(inputs.fontSize) ? QString() : QString::number(qRound(inputs.fontSize)));
    retranslate();
}

void PrompterTransportBar::retranslate()
{
    m_startPause->setLabel(m_inputs.isListening ? QCoreApplication::translate("PrompterBars", "Pause")
                                                : QCoreApplication::translate("PrompterBars", "Start"));
    // Names the mode now in force, not what a click would change it to.
    m_mirror->setLabel(mirrorModeLabel(m_inputs.textMirrorMode));
    m_rewind->setLabel(QCoreApplication::translate("PrompterBars", "Rewind 15s"));
    m_stop->setLabel(QCoreApplication::translate("PrompterBars", "Stop"));
    m_fontDown->setLabel(QCoreApplication::translate("PrompterBars", "Decrease Font Size"));
    m_fontUp->setLabel(QCoreApplication::translate("PrompterBars", "Increase Font Size"));
    // Built from the text on display, so setInputs has to set the number before it calls this
    // method.
    m_fontValue->setAccessibleName(
        QCoreApplication::translate("PrompterBars", "Font size: %1 pt").arg(m_fontValue->text()));
}

void PrompterTransportBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Shows through the transparent scroll area, which covers the whole bar.
    painter.fillRect(rect(), m_theme.barColor);
}

void PrompterTransportBar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}
