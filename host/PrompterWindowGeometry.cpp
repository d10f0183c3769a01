/*
 * Works out rectangles for the output window without keeping state: frames and screens come in, a
 * placed frame or a chosen display comes out. Sizes are settled before positions, because the
 * furthest allowed position depends on the final size. fitFloatingFrame() joins the two halves,
 * choosing a display with screenForFloatingFrame() and then keeping the frame inside it with
 * constrain().
 */
#include "host/PrompterWindowGeometry.h"

#include <algorithm>
#include <cmath>

#include <algorithm>

QRectF PrompterWindowGeometry::constrain(const QRectF &frame, const QRectF &visibleFrame)
{
    if (!(visibleFrame.width() > 0) || !(visibleFrame.height() > 0))
        return frame;
    // The cap is applied last, so on a display smaller than the minimum the display wins. Example:
    // (1800, 900, 300, 200) in (0, 0, 1920, 1080) grows to 480 x 240, then moves to x 1440 and y
    // 840.
    const double width = std::min(visibleFrame.width(), std::max(minimumWidth, frame.width()));
    const double height = std::min(visibleFrame.height(), std::max(minimumHeight, frame.height()));
    double x = std::max(frame.left(), visibleFrame.left());
    if (visibleFrame.right() - width < x)
        x = visibleFrame.right() - width;
    double y = std::max(frame.top(), visibleFrame.top());
    if (visibleFrame.bottom() - height < y)
        y = visibleFrame.bottom() - height;
    return QRectF(x, y, width, height);
}

// The right and bottom edges are sums, which can overflow although their parts are finite: x 1e308
// with width 1e308 gives infinity.
bool PrompterWindowGeometry::isFinite(const QRectF &rect)
{
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
           std::isfinite(rect.height()) && std::isfinite(rect.right()) && std::isfinite(rect.bottom());
}

std::optional<QRectF> PrompterWindowGeometry::fitStoredFrame(const QRectF &stored, const QList<QRectF> &visibleFrames,
                                                             const QSizeF &minimum)
{
    if (!isFinite(stored))
        return std::nullopt;
    if (!(stored.width() > 0) || !(stored.height() > 0))
        return std::nullopt;
    std::optional<QRectF> best;
    double bestArea = 0;
    for (const QRectF &visible : visibleFrames) {
        const QRectF common = visible.intersected(stored);
        const double area = common.width() * common.height();
        // A strict comparison: on equal overlap the earlier display stays, and an overlap of zero
        // selects none.
        if (area > bestArea) {
            bestArea = area;
            best = visible;
        }
    }
    if (!best)
        return std::nullopt;
    const double width = std::min(best->width(), std::max(minimum.width(), stored.width()));
    const double height = std::min(best->height(), std::max(minimum.height(), stored.height()));
    // Example: with displays (0, 0, 1920, 1080) and (1920, 0, 1280, 720), a stored (1800, 100,
    // 900, 360) overlaps the second more, so x is clamped to 1920..2300 and becomes 1920.
    const double x = std::clamp(stored.left(), best->left(), best->right() - width);
    const double y = std::clamp(stored.top(), best->top(), best->bottom() - height);
    return QRectF(x, y, width, height);
}

bool PrompterWindowGeometry::contains(const QRectF &rect, const QPointF &point)
{
    return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top() && point.y() < rect.bottom();
}

bool PrompterWindowGeometry::intersects(const QRectF &a, const QRectF &b)
{
    // Apart, the rectangles give a negative width or height. Both are tested on their own, since
    // two negative values would multiply to a positive area.
    const double width = std::min(a.right(), b.right()) - std::max(a.left(), b.left());
    const double height = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
    return width > 0 && height > 0;
}

QRectF PrompterWindowGeometry::defaultOutputArea(const PrompterScreenProviding &screens)
{
    if (std::optional<PrompterScreen> main = screens.mainScreen())
        return main->visibleFrame;
    const QList<PrompterScreen> all = screens.screens();
    if (!all.isEmpty())
        return all.first().visibleFrame;
    return QRectF(0, 0, 900, 360);
}

QRectF PrompterWindowGeometry::centred(const QSizeF &size, const QRectF &area)
{
    return QRectF(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2, size.width(),
                  size.height());
}

QRectF PrompterWindowGeometry::defaultFloatingFrame(const QRectF &area)
{
    // Example: an area of (0, 0, 1920, 1080) gives (510, 360, 900, 360).
    return centred(QSizeF(std::min(area.width(), 900.0), std::min(area.height(), 360.0)), area);
}

std::optional<PrompterScreen> PrompterWindowGeometry::screenForFloatingFrame(const PrompterScreenProviding &screens,
                                                                             const QRectF &frame)
{
    const QPointF centre = frame.center();
    for (const PrompterScreen &screen : screens.screens()) {
        if (contains(screen.visibleFrame, centre))
            return screen;
    }
    // Reached when the centre is on no display, such as in a gap between two or beyond an edge;
    // the first overlap in list order wins, not the largest.
    const QList<PrompterScreen> all = screens.screens();
    for (const PrompterScreen &screen : all) {
        if (intersects(screen.visibleFrame, frame))
            return screen;
    }
    if (std::optional<PrompterScreen> main = screens.mainScreen())
        return main;
    if (!all.isEmpty())
        return all.first();
    return std::nullopt;
}

QRectF PrompterWindowGeometry::fitFloatingFrame(const PrompterScreenProviding &screens, const QRectF &proposed)
{
    const std::optional<PrompterScreen> screen = screenForFloatingFrame(screens, proposed);
    // With no display the frame serves as its own limit, which returns it unchanged, even below
    // the minimum size.
    return constrain(proposed, screen ? screen->visibleFrame : proposed);
}
