/*
 * Draws the small prompter controls by hand: a round button with tap and long press, a font step
 * button, a value chip, a pill background and the header cluster that combines the last four.
 * Options are replaced as a whole through setOptions, which recomputes the fixed size and asks for
 * a repaint. HeaderFontCluster keeps the time and the font size label, and pushes both into its
 * children through applyMetrics, on new values and on resize. Text sizes follow the top-level
 * window, not the control itself.
 */
#include "teleprompter/chrome/ui/PrompterCompactControls.h"

#include "core/AppLocalizations.h"
#include "core/ui/MaterialIcons.h"
#include "teleprompter/chrome/ui/PrompterChromeTheme.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace {
const QColor accent(0xFF, 0x52, 0x52);

} // namespace

// One decimal is kept even for whole numbers: 3 becomes "3.0" followed by the translated suffix.
// QString::number ignores the locale, so the decimal separator stays a point.
QString speechRateText(double wordsPerSecond)
{
    return QString::number(wordsPerSecond, 'f', 1) + QCoreApplication::translate("TeleprompterScreen", " w/s");
}

// ---- round control button -------------------------------------------------------------------

RoundControlButton::RoundControlButton(FrameScheduler &frames, Options options, QWidget *parent)
    : QAbstractButton(parent), m_options(std::move(options)),
      m_alert(frames, m_options.alert ? 1 : 0, 200'000, QEasingCurve::InOutCubic, [this] { update(); }),
      m_enabledLook(frames, m_options.onTap ? 1 : 0, 200'000, QEasingCurve::InOutCubic, [this] { update(); })
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // Passes a copy, since setOptions takes its argument by value; moving it back into m_options
    // is therefore harmless.
    setOptions(m_options);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Qt still emits clicked when the button is released after a long press; without this test
        // one hold would run both actions.
        if (m_longPressed)
            return;
        // Runs a copy, so a handler that calls setOptions doesn't destroy the function while it is
        // executing.
        if (const auto tap = m_options.onTap)
            tap();
    });
}

void RoundControlButton::setOptions(Options options)
{
    m_options = std::move(options);
    // A button without onTap is disabled and gets no mouse presses, so onLongPress needs an onTap
    // beside it to work.
    setEnabled(bool(m_options.onTap));
    setToolTip(m_options.label);
    setAccessibleName(m_options.label);
    m_alert.animateTo(m_options.alert ? 1 : 0);
    m_enabledLook.animateTo(m_options.onTap ? 1 : 0);
    const int side = qRound(diameter());
    setFixedSize(side, side);
    update();
}

// An explicit size wins and ignores scale. Otherwise a scale of 1.5 gives 66 for a plain button
// and 69 for an emphasised one.
double RoundControlButton::diameter() const
{
    if (m_options.size)
        return *m_options.size;
    return (m_options.emphasised ? 46.0 : 44.0) * m_options.scale;
}

QSize RoundControlButton::sizeHint() const
{
    const int side = qRound(diameter());
    return QSize(side, side);
}

void RoundControlButton::mousePressEvent(QMouseEvent *event)
{
    m_longPressed = false;
    if (m_options.onLongPress)
        m_pressTimer = startTimer(longPressMs);
    QAbstractButton::mousePressEvent(event);
}

void RoundControlButton::mouseReleaseEvent(QMouseEvent *event)
{
    // Stops the timer before the base class emits clicked, so a short press can't turn into a long
    // one while the tap handler runs. Zero means that no timer is running.
    if (m_pressTimer)
        killTimer(std::exchange(m_pressTimer, 0));
    QAbstractButton::mouseReleaseEvent(event);
}

void RoundControlButton::timerEvent(QTimerEvent *event)
{
    // Other timer ids belong to QAbstractButton, which uses timers of its own, and must be passed
    // on.
    if (event->timerId() != m_pressTimer)
        return QAbstractButton::timerEvent(event);
    // QObject timers repeat, so killing it here limits a hold to one long press.
    killTimer(std::exchange(m_pressTimer, 0));
    m_longPressed = true;
    if (const auto longPress = m_options.onLongPress)
        longPress();
}

void RoundControlButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double alert = m_alert.value();
    const double enabled = m_enabledLook.value();
    // A light translucent face, red when alerting; a disabled one flatter and fainter.
    QColor face = lerpColor(QColor(255, 255, 255, 46), accent, alert);
    // Scales whatever alpha the alert blend produced: a disabled plain face drops from 46 to about
    // 23.
    face.setAlphaF(face.alphaF() * (0.5 + 0.5 * enabled));
    painter.setPen(Qt::NoPen);
    painter.setBrush(face);
    painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    if (isDown()) {
        painter.setBrush(QColor(255, 255, 255, 30));
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    const int iconSize = qRound(diameter() * 0.5);
    // Set after the circles are drawn, so it dims just the icon, down to 0.38 when disabled.
    painter.setOpacity(0.38 + 0.62 * enabled);
    painter.drawPixmap(QPointF((width() - iconSize) / 2.0, (height() - iconSize) / 2.0),
                       materialIconPixmap(m_options.icon, Qt::white, iconSize, devicePixelRatioF()));
}

// ---- font button ----------------------------------------------------------------------------

FontButton::FontButton(const QString &icon, const QString &label, std::function<void()> action, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon)
{
    setFixedSize(32, 32);
    setCursor(Qt::PointingHandCursor);
    setToolTip(label);
    setAccessibleName(label);
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

void FontButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown() || underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, isDown() ? 50 : 25));
        painter.drawEllipse(QRectF(rect()));
    }
    // An offset of 6 centres the 20 px icon in the fixed 32 px button.
    painter.drawPixmap(QPointF(6, 6), materialIconPixmap(m_icon, Qt::white, 20, devicePixelRatioF()));
}

// ---- value chip -----------------------------------------------------------------------------

ValueChip::ValueChip(Options options, QWidget *parent) : QWidget(parent)
{
    setOptions(std::move(options));
}

// Works out the size from the text and the current window, so it has to run again when the window
// crosses the large text limit. HeaderFontCluster does this from its resizeEvent.
void ValueChip::setOptions(Options options)
{
    m_options = std::move(options);
    const QFont value = [this] {
        QFont f = font();
        f.setPixelSize(usesLargeText() ? 15 : 12);
        f.setWeight(QFont::DemiBold);
        return f;
    }();
    // Measures caption and value together in the value font, which is larger and bolder than the
    // one paintEvent uses for the caption, so the estimate leans to the wide side.
    const int textWidth = QFontMetrics(value).horizontalAdvance(shownText());
    // The 24 or 16 px added are the two side insets of paintEvent, 12 or 8 each; change them
    // together. A fixed width disregards the text.
    const int width = m_options.fixedWidth ? *m_options.fixedWidth : textWidth + (usesLargeText() ? 24 : 16);
    setFixedSize(width, usesLargeText() ? 32 : 26);
    update();
}

QString ValueChip::shownText() const
{
    if (m_options.captionShown && !m_options.caption.isEmpty())
        return m_options.caption + QStringLiteral(":") + m_options.value;
    return m_options.value;
}

// Goes by the window's shorter side: 1280 x 720 counts as large, 1024 x 590 does not.
bool ValueChip::usesLargeText() const
{
    const QWidget *top = window();
    const QSize size = top ? top->size() : QSize();
    return std::min(size.width(), size.height()) >= 600;
}

void ValueChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 140));
    painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    const bool large = usesLargeText();
    const QRectF inner = QRectF(rect()).adjusted(large ? 12 : 8, 0, large ? -12 : -8, 0);
    QFont captionFont = font();
    captionFont.setPixelSize(large ? 13 : 11);
    QFont valueFont = font();
    valueFont.setPixelSize(large ? 15 : 12);
    valueFont.setWeight(QFont::DemiBold);
    QString caption;
    if (m_options.captionShown && !m_options.caption.isEmpty())
        caption = m_options.caption + QStringLiteral(":");
    // An empty caption measures 0, which leaves the whole inner width to the value.
    const int captionWidth = QFontMetrics(captionFont).horizontalAdvance(caption);
    painter.setFont(captionFont);
    painter.setPen(QColor(255, 255, 255, 179));
    painter.drawText(inner, Qt::AlignVCenter | Qt::AlignLeft, caption);
    painter.setFont(valueFont);
    painter.setPen(Qt::white);
    // Takes just the horizontal part of the requested alignment; the text stays vertically centred
    // whatever the option says.
    painter.drawText(inner.adjusted(captionWidth, 0, 0, 0),
                     Qt::AlignVCenter | (m_options.alignment & Qt::AlignHorizontal_Mask), m_options.value);
}

// ---- pill and font cluster ------------------------------------------------------------------

PrompterPill::PrompterPill(QWidget *child, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    // The layout makes the pill the child's parent, so the pill then owns it.
    layout->addWidget(child);
}

void PrompterPill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 115));
    painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
}

HeaderFontCluster::HeaderFontCluster(double fontSize, const QTime &clock, std::function<void()> onDecrease,
                                     std::function<void()> onIncrease, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_clock = new ValueChip({}, this);
    m_clock->setObjectName(QStringLiteral("prompter-header-clock"));
    row->addWidget(m_clock);
    // Created without a parent; the PrompterPill below adopts it through its layout.
    auto *inner = new QWidget;
    auto *stepper = new QHBoxLayout(inner);
    stepper->setContentsMargins(0, 0, 0, 0);
    stepper->setSpacing(0);
    auto *decrease = new FontButton(QStringLiteral("text_decrease"),
                                    QCoreApplication::translate("PrompterCompactControls", "Decrease Font Size"),
                                    std::move(onDecrease), inner);
    decrease->setObjectName(QStringLiteral("prompter-header-font-down"));
    m_value = new QLabel(inner);
    m_value->setObjectName(QStringLiteral("prompter-header-font-size"));
    m_value->setAlignment(Qt::AlignCenter);
    QPalette palette = m_value->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    m_value->setPalette(palette);
    auto *increase = new FontButton(QStringLiteral("text_increase"),
                                    QCoreApplication::translate("PrompterCompactControls", "Increase Font Size"),
                                    std::move(onIncrease), inner);
    increase->setObjectName(QStringLiteral("prompter-header-font-up"));
    stepper->addWidget(decrease);
    stepper->addWidget(m_value);
    stepper->addWidget(increase);
    row->addWidget(new PrompterPill(inner, this));
    // Comes last because it writes to m_clock and m_value, which must exist by then.
    setValues(fontSize, clock);
}

// Stores the time before applyMetrics, which reads it through clockText. The size is shown
// rounded, so 31.5 appears as 32, and fontSizeText returns that rounded text.
void HeaderFontCluster::setValues(double fontSize, const QTime &clock)
{
    m_time = clock;
    m_value->setText(QString::number(qRound(fontSize)));
    applyMetrics();
}

// Judged by the top-level window's width: 359 is compact, 360 is not.
bool HeaderFontCluster::isCompact() const
{
    const QWidget *top = window();
    return (top ? top->width() : width()) < 360;
}

// Uses the 24-hour form with leading zeros, such as 09:05, in the digits of the app's locale.
QString HeaderFontCluster::clockText() const
{
    return appLocalizationsOf(this).locale().toString(m_time, QStringLiteral("HH:mm"));
}

QString HeaderFontCluster::fontSizeText() const
{
    return m_value->text();
}

void HeaderFontCluster::applyMetrics()
{
    // Positional: caption, value, caption shown, fixed width, alignment. With a fixed width the
    // chip doesn't change size as the time changes.
    m_clock->setOptions({QString(), clockText(), false, clockChipWidth(), Qt::AlignCenter});
    m_value->setFixedWidth(valueBoxWidth());
    QFont font = m_value->font();
    font.setPixelSize(valuePixelSize());
    font.setWeight(QFont::DemiBold);
    m_value->setFont(font);
}

void HeaderFontCluster::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyMetrics();
}
