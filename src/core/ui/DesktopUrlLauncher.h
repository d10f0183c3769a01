#pragma once
// Opens addresses through the desktop: http and https always, mailto only when a mail handler
// is registered (xdg-mime).
#include "core/UrlLauncher.h"

class DesktopUrlLauncher final : public UrlLauncher
{
public:
    bool canLaunch(const QUrl &url) override;
    bool launch(const QUrl &url) override;
    bool openFolder(const QString &path) override;

    // The desktop's default application for a URL scheme ("" when there is none).
    static QString defaultHandlerFor(const QString &scheme);
};

// urlLauncherProvider with the desktop's launcher, for the application's root container.
ProviderOverride desktopUrlLauncher();
