#pragma once
// Icons of the account screens by Material icon name, and the Google "G".
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

QPixmap accountIconPixmap(const QString &name, const QColor &color, int size);
QIcon accountIcon(const QString &name, const QColor &color, int size);
QIcon googleLogoIcon(int size);
