/*
 * Draws icons with QPainter on a transparent square pixmap, so no image files are needed.
 * accountIconPixmap() picks the strokes by name, and accountIcon() wraps its result;
 * googleLogoIcon() draws a letter instead. In the named icons, coordinates and pen widths are
 * fractions of the size, so a shape keeps its proportions when the size changes. accountColorsOf()
 * stands apart and picks a colour scheme from a widget's palette.
 */
#include "account/ui/AccountIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

// An unknown name matches no branch and gives a fully transparent pixmap, without an error. Names
// are compared exactly, except that any name starting with "cloud" gets at least the plain cloud.
QPixmap accountIconPixmap(const QString &name, const QColor &color, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    if (name == QLatin1String("account_circle") || name == QLatin1String("person")) {
        QPainterPath shape;
        if (name == QLatin1String("account_circle"))
            shape.addEllipse(QRectF(s * 0.08, s * 0.08, s * 0.84, s * 0.84));
        QPainterPath head;
        head.addEllipse(QRectF(s * 0.36, s * 0.22, s * 0.28, s * 0.28));
        QPainterPath body;
        body.addEllipse(QRectF(s * 0.22, s * 0.56, s * 0.56, s * 0.40));
        QPainterPath figure = head.united(body);
        if (name == QLatin1String("account_circle")) {
            // The disc ends at 0.92 of the size and the body at 0.96, so the figure is cut to the
            // disc before it is punched out as a hole.
            QPainterPath clip;
            clip.addEllipse(QRectF(s * 0.08, s * 0.08, s * 0.84, s * 0.84));
            painter.fillPath(shape.subtracted(figure.intersected(clip)), color);
        } else {
            painter.fillPath(figure, color);
        }
    } else if (name == QLatin1String("email")) {
        painter.setPen(QPen(color, s * 0.09));
        const QRectF envelope(s * 0.12, s * 0.22, s * 0.76, s * 0.56);
        painter.drawRect(envelope);
        painter.drawPolyline(QPolygonF{envelope.topLeft(), QPointF(s * 0.5, s * 0.52), envelope.topRight()});
    } else if (name == QLatin1String("lock")) {
        painter.setPen(QPen(color, s * 0.09));
        // Angles are in sixteenths of a degree, counter-clockwise from three o'clock: this is the
        // upper half of the ellipse.
        painter.drawArc(QRectF(s * 0.3, s * 0.12, s * 0.4, s * 0.5), 0, 180 * 16);
        painter.fillRect(QRectF(s * 0.2, s * 0.42, s * 0.6, s * 0.46), color);
    } else if (name.startsWith(QLatin1String("cloud"))) {
        // An outlined cloud; "cloud_done" adds a tick, "cloud_off" a slash.
        QPainterPath cloud;
        cloud.addEllipse(QRectF(s * 0.10, s * 0.42, s * 0.34, s * 0.34));
        cloud.addEllipse(QRectF(s * 0.26, s * 0.22, s * 0.44, s * 0.44));
        cloud.addEllipse(QRectF(s * 0.54, s * 0.40, s * 0.36, s * 0.36));
        cloud.addRect(QRectF(s * 0.27, s * 0.50, s * 0.46, s * 0.26));
        painter.setPen(QPen(color, s * 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // simplified() merges the overlapping parts into one outline; stroking the raw path would
        // show their edges inside the cloud.
        painter.drawPath(cloud.simplified());
        if (name == QLatin1String("cloud_done"))
            painter.drawPolyline(
                QPolygonF{QPointF(s * 0.36, s * 0.55), QPointF(s * 0.46, s * 0.64), QPointF(s * 0.64, s * 0.46)});
        if (name == QLatin1String("cloud_off"))
            painter.drawLine(QPointF(s * 0.12, s * 0.12), QPointF(s * 0.88, s * 0.88));
    } else if (name == QLatin1String("sync") || name == QLatin1String("sync_problem")) {
        painter.setPen(QPen(color, s * 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QRectF ring(s * 0.2, s * 0.2, s * 0.6, s * 0.6);
        // Arcs from 30 to 180 and from 210 to 360 degrees leave two gaps of 30. The heads below
        // sit at the arcs' ends, pointing down on the left and up on the right.
        painter.drawArc(ring, 30 * 16, 150 * 16);
        painter.drawArc(ring, 210 * 16, 150 * 16);
        painter.drawPolyline(
            QPolygonF{QPointF(s * 0.06, s * 0.42), QPointF(s * 0.2, s * 0.55), QPointF(s * 0.32, s * 0.42)});
        painter.drawPolyline(
            QPolygonF{QPointF(s * 0.68, s * 0.58), QPointF(s * 0.8, s * 0.45), QPointF(s * 0.94, s * 0.58)});
        if (name == QLatin1String("sync_problem")) {
            painter.drawLine(QPointF(s * 0.5, s * 0.36), QPointF(s * 0.5, s * 0.54));
            // The round cap turns the point into a dot as wide as the pen.
            painter.drawPoint(QPointF(s * 0.5, s * 0.65));
        }
    } else if (name == QLatin1String("login")) {
        painter.setPen(QPen(color, s * 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(QPolygonF{QPointF(s * 0.5, s * 0.15), QPointF(s * 0.82, s * 0.15),
                                       QPointF(s * 0.82, s * 0.85), QPointF(s * 0.5, s * 0.85)});
        painter.drawLine(QPointF(s * 0.15, s * 0.5), QPointF(s * 0.62, s * 0.5));
        painter.drawPolyline(
            QPolygonF{QPointF(s * 0.45, s * 0.33), QPointF(s * 0.62, s * 0.5), QPointF(s * 0.45, s * 0.67)});
    } else if (name == QLatin1String("settings")) {
        painter.setPen(QPen(color, s * 0.08));
        for (int i = 0; i < 8; ++i) {
            // The saved state undoes the shift and turn after each spoke; otherwise they would add
            // up. The spokes start at radius 0.26, under the ring's stroke, which covers 0.20 to
            // 0.28.
            painter.save();
            painter.translate(s * 0.5, s * 0.5);
            painter.rotate(i * 45);
            painter.drawLine(QPointF(0, s * 0.26), QPointF(0, s * 0.4));
            painter.restore();
        }
        painter.drawEllipse(QRectF(s * 0.26, s * 0.26, s * 0.48, s * 0.48));
        painter.drawEllipse(QRectF(s * 0.4, s * 0.4, s * 0.2, s * 0.2));
    } else if (name == QLatin1String("arrow_back")) {
        painter.setPen(QPen(color, s * 0.09, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawLine(QPointF(s * 0.2, s * 0.5), QPointF(s * 0.8, s * 0.5));
        painter.drawPolyline(
            QPolygonF{QPointF(s * 0.45, s * 0.25), QPointF(s * 0.2, s * 0.5), QPointF(s * 0.45, s * 0.75)});
    }
    return pixmap;
}

QIcon accountIcon(const QString &name, const QColor &color, int size)
{
    return QIcon(accountIconPixmap(name, color, size));
}

QIcon googleLogoIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setBold(true);
    // Cut to whole pixels: size 24 gives 21.
    font.setPixelSize(int(size * 0.9));
    painter.setFont(font);
    painter.setPen(QColor(0x42, 0x85, 0xF4));
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("G"));
    return QIcon(pixmap);
}

AppColorScheme accountColorsOf(const QWidget *widget)
{
    // Lightness runs from 0 to 255: a window of #202020 has 32 and counts as dark, while 128
    // already counts as light.
    return widget->palette().color(QPalette::Window).lightness() < 128 ? darkColorScheme() : lightColorScheme();
}
