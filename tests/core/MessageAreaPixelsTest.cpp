#include "support/Screenshots.h"

#include "core/ui/AppTheme.h"
#include "core/ui/MessageArea.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {
// Pixels of rect in image that stand out from the bar's background (drawn text).
int inkPixels(const QImage &image, const QRect &rect, QColor background)
{
    int ink = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const int distance = qAbs(pixel.red() - background.red()) + qAbs(pixel.green() - background.green()) +
                                 qAbs(pixel.blue() - background.blue());
            if (distance > 150)
                ++ink;
        }
    }
    return ink;
}

// A message and its action are drawn readable on the bar under the app's own style sheet, in
// both themes (the style sheet once painted them in the bar's colour).
TEST(MessageAreaPixelsTest, MessageAndActionAreDrawnInBothThemes)
{
    const QString appSheet = qApp->styleSheet();
    const QPalette appPalette = QApplication::palette();
    for (const auto &[name, theme] : {std::pair{"light", buildLightTheme()}, std::pair{"dark", buildDarkTheme()}}) {
        SCOPED_TRACE(name);
        // As the app applies a theme: the palette, then the style sheet.
        QApplication::setPalette(theme.palette);
        qApp->setStyleSheet(theme.styleSheet);
        QWidget root;
        root.resize(560, 320);
        auto *area = new MessageArea(new QWidget, &root);
        area->resize(root.size());
        root.show();
        area->showMessage(
            QStringLiteral("Invalid login credentials"), QStringLiteral("Retry"), [] {}, true);
        auto *bar = area->findChild<QWidget *>(QStringLiteral("snack-bar"));
        ASSERT_NE(bar, nullptr);
        auto *label = bar->findChild<QLabel *>(QStringLiteral("snack-bar-text"));
        auto *action = bar->findChild<QPushButton *>(QStringLiteral("snack-bar-action"));
        ASSERT_TRUE(label && action);
        const QImage shot = saveScreenshot(&root, QStringLiteral("snack-bar-%1.png").arg(QLatin1String(name)));
        const QPoint origin = bar->mapTo(&root, QPoint(0, 0));
        const QColor background = shot.pixelColor(origin + QPoint(4, bar->height() / 2));
        // The bar stands out from the page behind it.
        const QColor page = shot.pixelColor(5, 5);
        EXPECT_GT(qAbs(background.lightness() - page.lightness()), 80);
        const QRect text(label->mapTo(&root, QPoint(0, 0)), label->size());
        const QRect button(action->mapTo(&root, QPoint(0, 0)), action->size());
        EXPECT_GT(inkPixels(shot, text, background), 60) << "the message is not drawn";
        EXPECT_GT(inkPixels(shot, button, background), 15) << "the action is not drawn";
    }
    QApplication::setPalette(appPalette);
    qApp->setStyleSheet(appSheet);
}
} // namespace
