/*
 * Takes a custom-scheme link out of the process arguments and logs deep links in redacted form.
 * takeLinkFromArguments tests one argument at a time through linkFromArguments. initLinkService
 * then logs the source's launch link and connects loggers for later links and errors. A launch
 * link must be set on the source before initLinkService runs, since it is read there once.
 */
#include "core/LinkService.h"

#include "core/Log.h"
#include "core/StateError.h"

#include <cstring>

namespace {
const QString prefix = QStringLiteral("🔗 [LinkService] ");
}

std::optional<QUrl> DeepLinkSource::initialLink()
{
    return m_launchLink;
}

LinkService::LinkService(DeepLinkSource *source) : m_source(source) {}

LinkService &LinkService::instance()
{
    static DeepLinkSource *source = new DeepLinkSource; // lives as long as the process
    static LinkService service(source);
    return service;
}

QString redactedLink(const QUrl &link)
{
    return link.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
}

std::optional<QUrl> linkFromArguments(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        if (!argument.contains(QLatin1String("://")))
            continue;
        const QUrl url(argument, QUrl::StrictMode);
        const QString scheme = url.scheme();
        if (url.isValid() && scheme.size() > 1 && scheme != QLatin1String("file") && scheme != QLatin1String("http") &&
            scheme != QLatin1String("https"))
            return url;
    }
    return std::nullopt;
}

std::optional<QUrl> takeLinkFromArguments(int &argc, char **argv)
{
    // Starts at 1 because argv[0] is the program's name.
    for (int index = 1; index < argc; ++index) {
        std::optional<QUrl> link = linkFromArguments({QString::fromLocal8Bit(argv[index])});
        if (!link)
            continue;
        // Wiped before the shift, which overwrites this pointer; the link already holds its own
        // copy of the text.
        std::memset(argv[index], 0, std::strlen(argv[index]));
        // With argc 4, {app, link, -a, -b} becomes {app, -a, -b, null} and argc 3.
        for (int later = index; later + 1 < argc; ++later)
            argv[later] = argv[later + 1];
        argv[--argc] = nullptr;
        return link;
    }
    return std::nullopt;
}

void initLinkService(LinkService &service)
{
    // A second run would connect the loggers again and log each link twice.
    if (service.isListening())
        return;
    debugLogSink(prefix + QStringLiteral("Initializing..."));
    try {
        // A source that throws here costs only this log line; listening still starts.
        if (const auto link = service.source().initialLink())
            debugLogSink(prefix + QStringLiteral("Initial") + QStringLiteral(" link received: ") + redactedLink(*link));
    } catch (...) {
        debugLogSink(prefix + QStringLiteral("Failed to get initial link: ") + errorText(std::current_exception()));
    }
    DeepLinkSource *source = &service.source();
    QObject::connect(source, &DeepLinkSource::linkReceived, source, [](const QUrl &link) {
        debugLogSink(prefix + QStringLiteral("New") + QStringLiteral(" link received: ") + redactedLink(link));
    });
    QObject::connect(source, &DeepLinkSource::streamError, source,
                     [](const QString &error) { debugLogSink(prefix + QStringLiteral("Stream error: ") + error); });
    service.setListening();
    debugLogSink(prefix + QStringLiteral("Initialized and listening."));
}
