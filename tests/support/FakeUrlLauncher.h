#pragma once
// A UrlLauncher that records what it was asked to open: http(s) always launch, mailto only with
// a mail handler, and nothing works while launchWorks is false.
#include "core/UrlLauncher.h"

#include <QList>
#include <QUrl>

class FakeUrlLauncher final : public UrlLauncher
{
public:
    bool mailHandler = true;
    bool launchWorks = true;
    QList<QUrl> launched;
    bool canLaunch(const QUrl &url) override
    {
        const QString scheme = url.scheme();
        if (scheme == QLatin1String("mailto"))
            return mailHandler;
        return scheme == QLatin1String("http") || scheme == QLatin1String("https");
    }
    bool launch(const QUrl &url) override
    {
        launched.append(url);
        return launchWorks && canLaunch(url);
    }
    bool openFolder(const QString &path) override
    {
        launched.append(QUrl::fromLocalFile(path));
        return launchWorks;
    }
};
