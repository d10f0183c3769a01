/*
 * Draws icons by writing their names in an icon font, whose family is looked up once and then
 * kept. materialIcon builds a QIcon from such pixmaps, and setThemedIcon also stores the icon's
 * name, colour role and size as dynamic properties on the button. refreshThemedIcons finds the
 * buttons again by those properties and redraws them from their current palette.
 */
#include "core/ui/MaterialIcons.h"

#include <QAbstractButton>
#include <QWidget>

#include <QFile>
#include <QFontDatabase>
#include <QPainter>

namespace {
const QString &materialFamily()
{
    // The lookup runs on the first call, which must come after the application object exists
    // because it uses QFontDatabase. A failed lookup is kept too, so a font installed later is not
    // noticed by the running program.
    static const QString family = [] {
        const QStringList candidates = {
            QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"),
            QStringLiteral("/usr/local/share/fonts/MaterialIcons-Regular.ttf"),
        };
        for (const QString &path : candidates) {
            if (!QFile::exists(path))
                continue;
            const int id = QFontDatabase::addApplicationFont(path);
            // A font that fails to load has id -1 and no families, so the loop goes on to the next
            // path.
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty())
                return families.first();
        }
        return QString();
    }();
    return family;
}
} // namespace

bool materialIconsAvailable()
{
    return !materialFamily().isEmpty();
}

QPixmap materialIconPixmap(const QString &name, const QColor &color, int size, qreal devicePixelRatio)
{
    // Size is in logical pixels: 20 at ratio 2.0 makes a 40 by 40 pixmap, still painted in 20 by
    // 20 coordinates once the ratio is set.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    // Without the font the result is transparent but keeps its full size.
    if (!materialIconsAvailable())
        return pixmap;
    QFont font(materialFamily());
    font.setPixelSize(size);
    // Keeps Qt from filling in glyphs from another font.
    font.setStyleStrategy(QFont::NoFontMerging);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, name);
    return pixmap;
}

QIcon materialIcon(const QString &name, const QColor &color, int size)
{
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0}) {
        icon.addPixmap(materialIconPixmap(name, color, size, ratio), QIcon::Normal);
        QColor faded = color;
        // The fading multiplies the colour's own alpha, so 0.5 becomes 0.19.
        faded.setAlphaF(color.alphaF() * 0.38);
        icon.addPixmap(materialIconPixmap(name, faded, size, ratio), QIcon::Disabled);
    }
    return icon;
}

namespace {
const char themedIconName[] = "_oratelle_themedIcon";
const char themedIconRole[] = "_oratelle_themedIconRole";
const char themedIconSize[] = "_oratelle_themedIconSize";

void drawThemedIcon(QAbstractButton *button)
{
    const auto role = QPalette::ColorRole(button->property(themedIconRole).toInt());
    button->setIcon(materialIcon(button->property(themedIconName).toString(), button->palette().color(role),
                                 button->property(themedIconSize).toInt()));
}
} // namespace

void setThemedIcon(QAbstractButton *button, const QString &name, QPalette::ColorRole role, int size)
{
    // The properties must be set before drawing, because drawThemedIcon reads everything back from
    // them.
    button->setProperty(themedIconName, name);
    button->setProperty(themedIconRole, int(role));
    button->setProperty(themedIconSize, size);
    drawThemedIcon(button);
}

void refreshThemedIcons(QWidget *root)
{
    if (!root)
        return;
    // findChildren leaves out the root, so a root that is itself a button is added by hand.
    QList<QAbstractButton *> buttons = root->findChildren<QAbstractButton *>();
    if (auto *self = qobject_cast<QAbstractButton *>(root))
        buttons.prepend(self);
    for (QAbstractButton *button : buttons) {
        // Buttons that never went through setThemedIcon keep the icon they have.
        if (button->property(themedIconName).isValid())
            drawThemedIcon(button);
    }
}
