#pragma once
// Icons drawn by name from the Material Icons font (Debian fonts-material-design-icons-iconfont),
// whose ligatures turn a name such as "save" or "edit_note" into its glyph. Every screen draws
// its icons through these functions.
//
//   button->setIcon(materialIcon(u"save"_s, palette().color(QPalette::ButtonText)));
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// False when the font is not installed; icons are then empty.
bool materialIconsAvailable();
QPixmap materialIconPixmap(const QString &name, const QColor &color, int size = 20, qreal devicePixelRatio = 1.0);
// Normal and disabled forms (the disabled one at 38 % opacity).
QIcon materialIcon(const QString &name, const QColor &color, int size = 20);
