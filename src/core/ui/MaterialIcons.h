#pragma once
// Icons drawn by name from the Material Icons font (Debian fonts-material-design-icons-iconfont),
// whose ligatures turn a name such as "save" or "edit_note" into its glyph. Every screen draws
// its icons through these functions.
//
//   button->setIcon(materialIcon(u"save"_s, palette().color(QPalette::ButtonText)));
#include <QColor>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QString>

// False when the font is not installed; icons are then empty.
bool materialIconsAvailable();
QPixmap materialIconPixmap(const QString &name, const QColor &color, int size = 20, qreal devicePixelRatio = 1.0);
// Normal and disabled forms (the disabled one at 38 % opacity).
QIcon materialIcon(const QString &name, const QColor &color, int size = 20);

class QAbstractButton;
class QWidget;

// An icon in the button's palette colour of `role` that follows theme changes: the root window
// calls refreshThemedIcons after a new theme is in place, which draws every such icon again.
void setThemedIcon(QAbstractButton *button, const QString &name, QPalette::ColorRole role = QPalette::ButtonText,
                   int size = 20);
void refreshThemedIcons(QWidget *root);
