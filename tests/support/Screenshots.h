#pragma once
// Screens saved as PNGs under build/screenshots/ to be looked at.
#include <QDir>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

// Where a screenshot named fileName goes; the folder is made when missing.
inline QString screenshotPath(const QString &fileName)
{
    const QString folder =
        qEnvironmentVariable("ORATELLE_BINARY_DIR", QDir::currentPath()) + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + fileName;
}

// The widget grabbed and saved; returned as an opaque image for pixel checks.
inline QImage saveScreenshot(QWidget *widget, const QString &fileName)
{
    const QImage image = widget->grab().toImage();
    EXPECT_TRUE(image.save(screenshotPath(fileName))) << fileName.toStdString();
    return image.convertToFormat(QImage::Format_RGB32);
}
