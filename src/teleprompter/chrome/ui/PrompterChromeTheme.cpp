/*
 * Blends two sets of prompter chrome values and looks up the set that applies to a widget.
 * PrompterChromeTheme::lerp sends sizes through lerpReal, single colours through lerpColor and
 * gradients through lerpColors, which calls lerpColor for its stops. The results are new values,
 * so neither input changes. prompterChromeThemeOf hands out a copy in the same way.
 */
#include "teleprompter/chrome/ui/PrompterChromeTheme.h"

#include "core/ui/AppTheme.h"

#include <algorithm>
#include <cmath>

namespace {
double lerpReal(double a, double b, double t)
{
    return a + (b - a) * t;
}

// Rounds to the nearest integer, then clamps, because a t outside 0..1 overshoots and QColor takes
// channels from 0 to 255. From 0 to 255, t = 0.5 gives 127.5 and so 128, while t = 1.2 gives 306
// and so 255.
int lerpChannel(int a, int b, double t)
{
    return std::clamp(int(std::lround(a + (b - a) * t)), 0, 255);
}

QList<QColor> lerpColors(const QList<QColor> &a, const QList<QColor> &b, double t)
{
    const qsizetype length = std::max(a.size(), b.size());
    QList<QColor> result;
    for (qsizetype i = 0; i < length; ++i) {
        // The empty test must come first: last() is evaluated even when i is in range, and it
        // needs a non-empty list. An empty side counts as transparent, so its partner fades in or
        // out.
        const QColor from = a.isEmpty() ? QColor(Qt::transparent) : a.value(i, a.last());
        const QColor to = b.isEmpty() ? QColor(Qt::transparent) : b.value(i, b.last());
        result.append(lerpColor(from, to, t));
    }
    return result;
}
} // namespace

QList<QColor> blackGradient(int firstAlpha, int secondAlpha)
{
    QList<QColor> colors;
    colors.append(QColor(0, 0, 0, firstAlpha));
    colors.append(QColor(0, 0, 0, secondAlpha));
    return colors;
}

QColor lerpColor(const QColor &a, const QColor &b, double t)
{
    return QColor(lerpChannel(a.red(), b.red(), t), lerpChannel(a.green(), b.green(), t),
                  lerpChannel(a.blue(), b.blue(), t), lerpChannel(a.alpha(), b.alpha(), t));
}

PrompterChromeTheme PrompterChromeTheme::lerp(const PrompterChromeTheme *other, double t) const
{
    if (!other)
        return *this;
    // Starts from the defaults, so a field added to the struct needs its own line below or the
    // blend resets it.
    PrompterChromeTheme result;
    result.headerHeight = lerpReal(headerHeight, other->headerHeight, t);
    result.transportBarHeight = lerpReal(transportBarHeight, other->transportBarHeight, t);
    result.controlSize = lerpReal(controlSize, other->controlSize, t);
    result.controlIconSize = lerpReal(controlIconSize, other->controlIconSize, t);
    result.labelFontSize = lerpReal(labelFontSize, other->labelFontSize, t);
    result.foregroundColor = lerpColor(foregroundColor, other->foregroundColor, t);
    result.mutedForegroundColor = lerpColor(mutedForegroundColor, other->mutedForegroundColor, t);
    result.activeColor = lerpColor(activeColor, other->activeColor, t);
    result.headerGradient = lerpColors(headerGradient, other->headerGradient, t);
    result.barColor = lerpColor(barColor, other->barColor, t);
    result.bottomFadeGradient = lerpColors(bottomFadeGradient, other->bottomFadeGradient, t);
    return result;
}

QDebug operator<<(QDebug debug, const PrompterChromeTheme &theme)
{
    // Restores the stream's spacing when the function returns, so nospace() doesn't leak into the
    // caller's output.
    QDebugStateSaver saver(debug);
    debug.nospace() << "PrompterChromeTheme(headerHeight: " << theme.headerHeight
                    << ", transportBarHeight: " << theme.transportBarHeight << ", controlSize: " << theme.controlSize
                    << ", controlIconSize: " << theme.controlIconSize << ", labelFontSize: " << theme.labelFontSize
                    << ", foregroundColor: " << theme.foregroundColor << ", activeColor: " << theme.activeColor << ")";
    return debug;
}

PrompterChromeTheme prompterChromeThemeOf(const QWidget *context)
{
    const AppTheme *theme = appThemeOf(context);
    const PrompterChromeTheme *chrome = theme ? theme->extension<PrompterChromeTheme>() : nullptr;
    return chrome ? *chrome : PrompterChromeTheme();
}
