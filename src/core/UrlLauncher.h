#pragma once
// Opens addresses in other applications (the browser, the mail client), and the app's own folders
// in the file manager. The application's root container holds the desktop's launcher
// (core/ui/DesktopUrlLauncher.h); tests put a fake in its place.
#include "core/Providers.h"

#include <QUrl>
#include <memory>

class UrlLauncher
{
public:
    virtual ~UrlLauncher() = default;
    // Whether an application is there to open the address.
    virtual bool canLaunch(const QUrl &url) = 0;
    // Opens the address outside the app; false when that did not work.
    virtual bool launch(const QUrl &url) = 0;
    // Shows a local folder the app chose in the desktop's file manager; false when none started.
    virtual bool openFolder(const QString &path) = 0;
};

// Fails (StateError) in a container where no launcher was installed.
extern const Provider<std::shared_ptr<UrlLauncher>> urlLauncherProvider;

// The launcher of context's container; fails (StateError) outside any container.
std::shared_ptr<UrlLauncher> urlLauncherFor(const QObject *context);
