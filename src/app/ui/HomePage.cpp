#include "app/ui/HomePage.h"

#include <QWidget>

QWidget *buildHomeForPlatform(ProviderContainer &)
{
    // The desktop home screen takes this place; until then an empty page.
    auto *home = new QWidget;
    home->setObjectName(QStringLiteral("DesktopHomeScreen"));
    return home;
}
