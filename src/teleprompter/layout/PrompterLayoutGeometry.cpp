/*
 * Turns a layout spec and the raw view measures into one set of consistent lengths. Unusable
 * measures are replaced first, then the reading area is cut out of the viewport, the anchor is
 * placed inside it, and the paddings are derived from the anchor. The column depends on the width
 * alone and is computed separately. Nothing is stored between calls, so equal inputs give an equal
 * geometry.
 */
#include "teleprompter/layout/PrompterLayoutGeometry.h"

#include <algorithm>
#include <cmath>

QString PrompterLayoutGeometry::toString() const
{
    const auto n = layoutNumberText;
    return QStringLiteral("PrompterLayoutGeometry(viewport: ") + n(viewportWidth) + QLatin1Char('x') +
           n(viewportHeight) + QStringLiteral(", fontSize: ") + n(fontSize) + QStringLiteral(", lineHeight: ") +
           n(lineHeight) + QStringLiteral(", chromeVisible: ") +
           (chromeVisible ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(", reading: ") +
           n(readingTop) + QStringLiteral("..") + n(readingBottom) + QStringLiteral(", anchorY: ") + n(anchorY) +
           QStringLiteral(", textBlock: ") + n(textBlockLeft) + QStringLiteral("..") +
           n(textBlockLeft + textBlockWidth) + QStringLiteral(", padding: ") + n(paddingTop) + QLatin1Char('/') +
           n(paddingBottom) + QLatin1Char(')');
}

QDebug operator<<(QDebug debug, const PrompterLayoutGeometry &geometry)
{
    QDebugStateSaver saver(debug);
    debug.noquote() << geometry.toString();
    return debug;
}

double positiveFiniteOrZero(double x)
{
    // The finite test also turns infinity into 0; NaN fails either test.
    return std::isfinite(x) && x > 0 ? x : 0.0;
}

bool isViewportUsable(const QSizeF &size)
{
    return size.width() > 0 && size.height() > 0;
}

double computeTextBlockWidth(const PrompterLayoutSpec &spec, double viewportWidth)
{
    if (!std::isfinite(viewportWidth) || viewportWidth <= 0)
        return 0;
    // The narrower of two limits wins: at width 1000 with margin 24 and 80 percent, the margins
    // leave 952 and the percentage 800, so the column is 800.
    const double w =
        std::min(viewportWidth - 2 * spec.horizontalMargin, spec.maxLineWidthPercent * viewportWidth / 100.0);
    // Margins wider than the viewport would give a negative width, which becomes 0.
    return std::clamp(w, 0.0, viewportWidth);
}

double computeTextBlockLeft(const PrompterLayoutSpec &spec, double viewportWidth)
{
    // Centres the column: 800 in a viewport of 1000 starts at 100.
    return std::max(0.0, (viewportWidth - computeTextBlockWidth(spec, viewportWidth)) / 2);
}

PrompterLayoutGeometry computeLayoutGeometry(const PrompterLayoutSpec &spec, bool chromeVisible, double fontSize,
                                             double lineHeightFactor, double viewportHeight, double viewportWidth)
{
    const double w = positiveFiniteOrZero(viewportWidth);
    const double h = positiveFiniteOrZero(viewportHeight);
    const double f = positiveFiniteOrZero(fontSize);
    const double k = std::isfinite(lineHeightFactor) && lineHeightFactor > 0 ? lineHeightFactor : 1.8;

    double top = chromeVisible ? prompterChromeReservation : 0.0;
    double bottom = top;
    const double reserved = top + bottom;
    // A viewport too low for both reservations shares its height between them: with 100 against
    // 176, each shrinks from 88 to 50 and the reading area is empty, not inverted.
    if (reserved > 0 && h < reserved) {
        top *= h / reserved;
        bottom *= h / reserved;
    }

    PrompterLayoutGeometry g;
    g.viewportWidth = w;
    g.viewportHeight = h;
    g.fontSize = f;
    g.lineHeight = k * f;
    g.chromeVisible = chromeVisible;
    g.readingTop = top;
    g.readingBottom = std::max(g.readingTop, h - bottom);
    const double readingHeight = std::max(0.0, g.readingBottom - g.readingTop);
    const double half = k * f / 2;
    const double target = g.readingTop + readingHeight * anchorFraction(spec.readingBand);
    // The anchor keeps half a line away from both edges so that a whole line fits around it. When
    // the reading area is lower than one line, those bounds would cross, which std::clamp does not
    // allow, so the anchor is then held only inside the area itself.
    if (g.readingTop + half <= g.readingBottom - half)
        g.anchorY = std::clamp(target, g.readingTop + half, g.readingBottom - half);
    else
        g.anchorY = std::clamp(target, g.readingTop, g.readingBottom);
    g.paddingTop = std::max(top, g.anchorY - half);
    g.paddingBottom = std::max(bottom, h - g.anchorY - half);
    g.textBlockWidth = computeTextBlockWidth(spec, w);
    g.textBlockLeft = computeTextBlockLeft(spec, w);
    return g;
}

PrompterLayoutGeometry layoutGeometryForView(const PrompterLayoutSpec &spec, bool chromeVisible,
                                             const std::optional<PrompterTextStyle> &textStyle,
                                             const QSizeF &viewportSize)
{
    return computeLayoutGeometry(spec, chromeVisible, textStyle ? textStyle->fontSize : 28.0,
                                 textStyle ? textStyle->heightFactor : 1.8, viewportSize.height(),
                                 viewportSize.width());
}
