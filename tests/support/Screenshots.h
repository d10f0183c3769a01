#pragma once
// Screens grabbed as opaque images and saved under build/screenshots/ to be looked at.
#include <QDir>
#include <QImage>
#include <QWidget>

inline QImage saveScreenshot(QWidget *widget, const QString &name)
{
    const QString folder =
        qEnvironmentVariable("ORATELLE_BINARY_DIR", QDir::currentPath()) + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    image.save(folder + QLatin1Char('/') + name);
    return image;
}
