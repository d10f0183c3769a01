#pragma once
// The fixed look of the prompter's controls (teleprompter screen and output
// window); the same in the light and the dark theme, which carry it as an extension.
#include <QColor>
#include <QDebug>
#include <QList>

// Two black stops with the given alpha values.
QList<QColor> blackGradient(int firstAlpha, int secondAlpha);

struct PrompterChromeTheme {
    double headerHeight = 64;
    double transportBarHeight = 72;
    double controlSize = 48;
    double controlIconSize = 24;
    double labelFontSize = 14;
    QColor foregroundColor = QColor(255, 255, 255, 255);
    QColor mutedForegroundColor = QColor(255, 255, 255, 179);
    QColor activeColor = QColor(0xFF, 0x52, 0x52, 255);
    // Top to bottom.
    QList<QColor> headerGradient = blackGradient(230, 179);
    QColor barColor = QColor(0, 0, 0, 217);
    // Bottom to top.
    QList<QColor> bottomFadeGradient = blackGradient(204, 0);

    // Linear interpolation toward other; colour lists item by item up to the
    // longer list, the shorter one repeating its last colour.
    PrompterChromeTheme lerp(const PrompterChromeTheme *other, double t) const;

    bool operator==(const PrompterChromeTheme &other) const = default;
};

class QWidget;
// The prompter chrome of the theme in effect for context; the defaults where the theme carries
// none or outside a theme holder.
PrompterChromeTheme prompterChromeThemeOf(const QWidget *context);

QColor lerpColor(const QColor &a, const QColor &b, double t);
QDebug operator<<(QDebug debug, const PrompterChromeTheme &theme);
