/*
 * Checks that icons set through setThemedIcon follow a palette change while icons set by hand keep
 * their colour. Colours are read back from the rendered pixels.
 */
#include "core/ui/MaterialIcons.h"

#include <QImage>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace {
// The darkest pixel's colour: the glyph's, whatever antialiasing does at its edges.
QColor inkOf(const QIcon &icon)
{
    // ARGB32 stores colour without multiplying it by alpha. Only fully opaque pixels count, so
    // blended edges cannot distort the result, and an icon without any gives an invalid colour.
    const QImage image = icon.pixmap(20, 20).toImage().convertToFormat(QImage::Format_ARGB32);
    QColor ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 255)
                ink = c;
        }
    return ink;
}
} // namespace

TEST(ThemedIconsTest, IconsAreDrawnAgainInTheNewPaletteColour)
{
    if (!materialIconsAvailable())
        GTEST_SKIP() << "the Material Icons font is not installed";
    QWidget root;
    auto *button = new QToolButton(&root);
    auto *plain = new QToolButton(&root);
    QPalette palette = root.palette();
    palette.setColor(QPalette::ButtonText, QColor(10, 10, 10));
    // Set on the root only: both buttons are its children and inherit the palette.
    root.setPalette(palette);
    setThemedIcon(button, QStringLiteral("settings"));
    plain->setIcon(materialIcon(QStringLiteral("settings"), QColor(10, 10, 10)));
    EXPECT_EQ(inkOf(button->icon()), QColor(10, 10, 10));

    palette.setColor(QPalette::ButtonText, QColor(240, 240, 240));
    root.setPalette(palette);
    // The icon is redrawn by this call, so it has to follow the palette change.
    refreshThemedIcons(&root);
    EXPECT_EQ(inkOf(button->icon()), QColor(240, 240, 240));
    EXPECT_EQ(inkOf(plain->icon()), QColor(10, 10, 10)) << "icons set by hand are left alone";
}
