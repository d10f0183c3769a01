#pragma once
// A slider row: the label with the value text ("settings-slider-current-value", muted), an
// optional description, a QSlider of `divisions` integer ticks where tick i stands for
// min + i × (max − min) / divisions, and under it the boundary hint ("settings-slider-boundary-
// hint", primary colour): minHint at or below min, else maxHint at or above max, hidden when the
// matching text is empty. Every tick the user drags through emits changed(value); the row shows
// the value its owner passes back with setValue(), so it follows the setting during a drag.
#include <QWidget>
#include <functional>

class QLabel;
class QSlider;

// Rounds halves away from zero (1.25 -> 1.3, 0.75 -> 0.8, -0.25 -> -0.3). All value texts of the
// settings go through it, so every row rounds alike.
double roundHalfAwayFromZero(double value, int decimals);
// The value rounded to `decimals` places, written with exactly that many ("1.3", "40").
QString formatSettingsNumber(double value, int decimals);

class SettingsValueSlider : public QWidget
{
    Q_OBJECT
public:
    using Formatter = std::function<QString(double)>;

    SettingsValueSlider(const QString &key, double min, double max, int divisions, Formatter formatValue,
                        QWidget *parent = nullptr);

    void setLabel(const QString &label);
    void setDescription(const QString &description); // empty hides it
    void setHints(const QString &minHint, const QString &maxHint);
    // Shows value; emits nothing.
    void setValue(double value);

    double value() const { return m_value; }
    double valueForTick(int tick) const;
    int tickForValue(double value) const;
    QSlider *slider() const { return m_slider; }
    QLabel *label() const { return m_label; }
    QLabel *valueText() const { return m_valueText; }
    QLabel *boundaryHint() const { return m_hint; }

signals:
    void changed(double value);

private:
    void showValue();

    double m_min;
    double m_max;
    int m_divisions;
    Formatter m_format;
    double m_value;
    QString m_minHint;
    QString m_maxHint;
    QLabel *m_label = nullptr;
    QLabel *m_valueText = nullptr;
    QLabel *m_description = nullptr;
    QSlider *m_slider = nullptr;
    QLabel *m_hint = nullptr;
};
