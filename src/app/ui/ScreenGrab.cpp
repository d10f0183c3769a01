/*
 * Grabs each screen, then paints the grabs from left to right, aligned at the top, on one image as
 * tall as the tallest.
 */
#include "app/ui/ScreenGrab.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

QImage grabAllScreens()
{
    constexpr int gap = 20;
    QList<QPixmap> shots;
    QSize size;
    for (QScreen *screen : QGuiApplication::screens()) {
        shots.append(screen->grabWindow(0));
        size = QSize(size.width() + (shots.size() > 1 ? gap : 0) + shots.last().width(),
                     std::max(size.height(), shots.last().height()));
    }
    // With no screens there is nothing to paint on, so the result is a null image.
    if (size.isEmpty())
        return {};
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(90, 90, 90));
    QPainter painter(&image);
    int x = 0;
    for (const QPixmap &shot : shots) {
        painter.drawPixmap(x, 0, shot);
        // After a grab 1920 wide, the next one starts at 1940.
        x += shot.width() + gap;
    }
    return image;
}
