/*
 * Derives label fonts by scaling a base font: from 10 points, largeTitle gives 15 and bodySmall
 * 8.6.
 */
#include "settings/ui/SettingsTextStyles.h"

#include <QLabel>

QFont settingsFont(const QFont &base, SettingsTextStyle style, int weight)
{
    QFont font = base;
    // pointSizeF() is -1 for a font sized in pixels, so 10 points stand in as the base.
    const qreal size = base.pointSizeF() > 0 ? base.pointSizeF() : 10.0;
    switch (style) {
    case SettingsTextStyle::largeTitle:
        font.setPointSizeF(size * 1.5);
        break;
    case SettingsTextStyle::smallTitle:
    case SettingsTextStyle::bodyMedium:
        font.setPointSizeF(size);
        break;
    case SettingsTextStyle::bodySmall:
        font.setPointSizeF(size * 0.86);
        break;
    }
    font.setWeight(QFont::Weight(weight));
    return font;
}

// Scales the label's current font, so style a label once: bodySmall applied twice would shrink 10
// points to about 7.4.
void styleSettingsLabel(QLabel *label, SettingsTextStyle style, int weight, bool muted)
{
    label->setFont(settingsFont(label->font(), style, weight));
    // The application style sheet gives secondary labels the theme's muted colour.
    label->setProperty("secondary", muted);
}
