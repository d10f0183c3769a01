#pragma once
// Placement rules of the output window: keeping a frame on a display, the default output area
// and floating frame, and the display a floating frame belongs to.
//
// A point lies in a rectangle on [left, right) x [top, bottom): on a shared edge it belongs to
// the screen whose left or top edge it is. Rectangles intersect when they overlap with a
// non-empty area.
#include "host/PrompterScreen.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

struct PrompterWindowGeometry {
    static constexpr double minimumWidth = 480;
    static constexpr double minimumHeight = 240;

    // Grows the frame to at least 480 x 240, caps it at the visible frame's size and moves it
    // inside. An empty visible frame leaves the frame unchanged.
    static QRectF constrain(const QRectF &frame, const QRectF &visibleFrame);

    static bool contains(const QRectF &rect, const QPointF &point);
    static bool intersects(const QRectF &a, const QRectF &b);

    // The main screen's visible frame, else the first screen's, else (0, 0, 900, 360).
    static QRectF defaultOutputArea(const PrompterScreenProviding &screens);
    // 900 x 360 (or the area, when smaller) centred on the area.
    static QRectF defaultFloatingFrame(const QRectF &area);
    // A rectangle of the given size centred on the area.
    static QRectF centred(const QSizeF &size, const QRectF &area);

    // The display whose visible frame holds the frame's centre, else the first one it overlaps,
    // else the main screen, else the first display.
    static std::optional<PrompterScreen> screenForFloatingFrame(const PrompterScreenProviding &screens,
                                                                const QRectF &frame);
    // A frame read back from storage (the main window's, the output window's), fitted to the
    // visible frame it overlaps most and grown to at least minimum: none when a value is not a
    // finite number, the frame is empty or it lies on no visible frame (a hostile or stale file).
    static bool isFinite(const QRectF &rect);
    static std::optional<QRectF> fitStoredFrame(const QRectF &stored, const QList<QRectF> &visibleFrames,
                                                const QSizeF &minimum);
    // constrain() on the visible frame of the frame's display (or on the frame itself).
    static QRectF fitFloatingFrame(const PrompterScreenProviding &screens, const QRectF &proposed);
};
