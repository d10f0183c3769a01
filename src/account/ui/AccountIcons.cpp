#include "account/ui/AccountIcons.h"

#include <QPainter>
#include <QPainterPath>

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
        painter.drawArc(QRectF(s * 0.3, s * 0.12, s * 0.4, s * 0.5), 0, 180 * 16);
        painter.fillRect(QRectF(s * 0.2, s * 0.42, s * 0.6, s * 0.46), color);
    } else if (name == QLatin1String("arrow_back")) {
        painter.setPen(QPen(color, s * 0.09, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawLine(QPointF(s * 0.2, s * 0.5), QPointF(s * 0.8, s * 0.5));
        painter.drawPolyline(QPolygonF{QPointF(s * 0.45, s * 0.25), QPointF(s * 0.2, s * 0.5), QPointF(s * 0.45, s * 0.75)});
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
    font.setPixelSize(int(size * 0.9));
    painter.setFont(font);
    painter.setPen(QColor(0x42, 0x85, 0xF4));
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("G"));
    return QIcon(pixmap);
}
