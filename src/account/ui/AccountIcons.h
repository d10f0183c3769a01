#pragma once
// Icons of the account screens by Material icon name, and the Google "G".
#include "core/ui/AppTheme.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QWidget;

QPixmap accountIconPixmap(const QString &name, const QColor &color, int size);
QIcon accountIcon(const QString &name, const QColor &color, int size);
QIcon googleLogoIcon(int size);
// The app colours of the theme the widget is drawn in (dark when its window colour is dark).
AppColorScheme accountColorsOf(const QWidget *widget);
