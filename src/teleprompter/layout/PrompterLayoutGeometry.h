#pragma once
// A layout spec applied to one viewport, one font size and line height and one state of the
// controls: the reading area, the anchor line, the text column and the scroll paddings that let
// the first and the last line reach the anchor. All lengths are logical pixels.
#include "teleprompter/layout/PrompterLayoutParameters.h"
#include "teleprompter/layout/PrompterTextStyle.h"

#include <QSizeF>
#include <optional>

struct PrompterLayoutGeometry {
    double viewportWidth = 0;
    double viewportHeight = 0;
    double fontSize = 0;
    double lineHeight = 0;
    bool chromeVisible = false;
    double readingTop = 0;
    double readingBottom = 0;
    double anchorY = 0;
    double textBlockWidth = 0;
    double textBlockLeft = 0;
    double paddingTop = 0;
    double paddingBottom = 0;

    friend bool operator==(const PrompterLayoutGeometry &, const PrompterLayoutGeometry &) = default;
    QString toString() const;
};

QDebug operator<<(QDebug debug, const PrompterLayoutGeometry &geometry);

// The height kept free for the controls at the top and at the bottom while they are shown.
inline constexpr double prompterChromeReservation = 88.0;

// x when finite and above 0, else 0.
double positiveFiniteOrZero(double x);
bool isViewportUsable(const QSizeF &size);

double computeTextBlockWidth(const PrompterLayoutSpec &spec, double viewportWidth);
double computeTextBlockLeft(const PrompterLayoutSpec &spec, double viewportWidth);

PrompterLayoutGeometry computeLayoutGeometry(const PrompterLayoutSpec &spec, bool chromeVisible, double fontSize,
                                             double lineHeightFactor, double viewportHeight, double viewportWidth);

// The geometry of a prompter view: its spec, whether its controls are shown and its base text
// style (font size 28 and factor 1.8 without one).
PrompterLayoutGeometry layoutGeometryForView(const PrompterLayoutSpec &spec, bool chromeVisible,
                                             const std::optional<PrompterTextStyle> &textStyle,
                                             const QSizeF &viewportSize);
