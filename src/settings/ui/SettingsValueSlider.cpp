/*
 * Provides a slider row that maps a real-valued range onto integer ticks, along with the number
 * rounding for value texts. User movement goes from the slider to changed(), the owner may answer
 * with setValue(), and showValue() then redraws text, tick and hint from m_value. Since m_value is
 * written only by setValue(), the row falls back to the owner's value when a change is refused.
 */
#include "settings/ui/SettingsValueSlider.h"

#include "settings/ui/SettingsTextStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolTip>
#include <QVBoxLayout>
#include <cmath>

// Scales, rounds and scales back: 1.25 with one decimal becomes 12.5, then 13, then 1.3. A value
// such as -0.04 rounds to negative zero, which compares equal to 0.0 and is replaced by it.
double roundHalfAwayFromZero(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(value * scale) / scale; // std::round: halves away from zero
    return rounded == 0.0 ? 0.0 : rounded;                    // no "-0.0"
}

// Rounds first so that QString::number() only has to print the result and doesn't settle the
// halves by its own rule.
QString formatSettingsNumber(double value, int decimals)
{
    return QString::number(roundHalfAwayFromZero(value, decimals), 'f', decimals);
}

SettingsValueSlider::SettingsValueSlider(const QString &key, double min, double max, int divisions,
                                         Formatter formatValue, QWidget *parent)
    : QWidget(parent), m_min(min), m_max(max), m_divisions(qMax(1, divisions)), m_format(std::move(formatValue)),
      m_value(min)
{
    setObjectName(key);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 4, 8, 4);
    column->setSpacing(0);

    auto *titleLine = new QHBoxLayout;
    titleLine->setContentsMargins(0, 0, 0, 0);
    titleLine->setSpacing(12);
    m_label = new QLabel(this);
    m_label->setWordWrap(true);
    styleSettingsLabel(m_label, SettingsTextStyle::bodyMedium);
    titleLine->addWidget(m_label, 1);
    m_valueText = new QLabel(this);
    m_valueText->setObjectName(QStringLiteral("settings-slider-current-value"));
    // The default UI font's digits are tabular already, so the text does not jitter while dragging.
    styleSettingsLabel(m_valueText, SettingsTextStyle::bodyMedium, QFont::Normal, true);
    titleLine->addWidget(m_valueText, 0, Qt::AlignRight | Qt::AlignVCenter);
    column->addLayout(titleLine);

    m_description = new QLabel(this);
    m_description->setWordWrap(true);
    m_description->setContentsMargins(0, 2, 0, 2);
    styleSettingsLabel(m_description, SettingsTextStyle::bodySmall, QFont::Normal, true);
    m_description->hide();
    column->addWidget(m_description);

    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(key + QStringLiteral("-slider"));
    m_slider->setRange(0, m_divisions);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(1);
    m_slider->setTracking(true);
    m_slider->setMinimumHeight(28);
    column->addWidget(m_slider);
    // A slot that calls setValue() has already updated m_value when emit returns. If none did, the
    // closing showValue() moves the slider back to the old tick.
    connect(m_slider, &QSlider::valueChanged, this, [this](int tick) {
        const double next = valueForTick(tick);
        // The tooltip belongs to dragging the handle; keyboard steps leave the slider up and skip
        // it. It stands 28 pixels above the slider at the tick's share of the width: tick 5 of 20
        // on a 200 pixel slider is x = 50.
        if (m_slider->isSliderDown())
            QToolTip::showText(m_slider->mapToGlobal(QPoint(m_slider->width() * tick / m_divisions, -28)),
                               m_format(next), m_slider);
        emit changed(next);
        // The owner may not have passed a new value (e.g. a setter that refuses); keep showing its value.
        showValue();
    });
    connect(m_slider, &QSlider::sliderReleased, this, [] { QToolTip::hideText(); });

    m_hint = new QLabel(this);
    m_hint->setObjectName(QStringLiteral("settings-slider-boundary-hint"));
    m_hint->setContentsMargins(0, 4, 0, 0);
    styleSettingsLabel(m_hint, SettingsTextStyle::bodySmall);
    m_hint->setForegroundRole(QPalette::Highlight);
    m_hint->hide();
    column->addWidget(m_hint);
    // Has to follow the creation of the hint label, since showValue() writes to it as well as to
    // the slider and value text.
    showValue();
}

void SettingsValueSlider::setLabel(const QString &label)
{
    m_label->setText(label);
}

void SettingsValueSlider::setDescription(const QString &description)
{
    m_description->setText(description);
    m_description->setVisible(!description.isEmpty());
}

// Which hint applies depends on the current value, so new texts are put through showValue() at
// once.
void SettingsValueSlider::setHints(const QString &minHint, const QString &maxHint)
{
    m_minHint = minHint;
    m_maxHint = maxHint;
    showValue();
}

// The value is kept unclamped: with a range of 0 to 10, 12 is shown as 12 while the slider stops
// at its last tick and the maximum hint applies.
void SettingsValueSlider::setValue(double value)
{
    m_value = value;
    showValue();
}

double SettingsValueSlider::valueForTick(int tick) const
{
    return m_min + tick * (m_max - m_min) / m_divisions;
}

// Picks the nearest tick and bounds it to the slider's range. With 1 to 3 in 20 divisions a step
// is 0.1, so 1.26 gives 2.6 and tick 3, which valueForTick() reads as 1.3. Needs min and max to
// differ.
int SettingsValueSlider::tickForValue(double value) const
{
    const double step = (m_max - m_min) / m_divisions;
    return qBound(0, int(std::lround((value - m_min) / step)), m_divisions);
}

void SettingsValueSlider::showValue()
{
    const QString text = m_format ? m_format(m_value) : formatSettingsNumber(m_value, 1);
    m_valueText->setText(text);
    m_slider->setAccessibleDescription(text);
    const int tick = tickForValue(m_value);
    if (m_slider->value() != tick) {
        // Without the blocker this would run the valueChanged handler, which would emit changed()
        // for a value the owner itself had set.
        const QSignalBlocker blocker(m_slider);
        m_slider->setValue(tick);
    }
    const QString hint = m_value <= m_min ? m_minHint : m_value >= m_max ? m_maxHint : QString();
    m_hint->setText(hint);
    m_hint->setVisible(!hint.isEmpty());
}
