/*
 * Stores each value before looking at the ready flag, so what arrives early waits for the replay
 * and what arrives later goes straight out. A newer value replaces the older one, so a late output
 * gets just the latest of each kind.
 */
#include "host/PrompterMessageRelay.h"

PrompterMessageRelay::PrompterMessageRelay(Sender sender) : sendToOutput(std::move(sender)) {}

void PrompterMessageRelay::send(const QString &method, const QVariant &arguments) const
{
    if (sendToOutput)
        sendToOutput(method, arguments);
}

void PrompterMessageRelay::cacheSnapshot(const QVariantMap &snapshot)
{
    latestSnapshot = snapshot;
    if (isOutputReady)
        send(QStringLiteral("snapshot"), snapshot);
}

void PrompterMessageRelay::cacheLocale(const QVariantMap &locale)
{
    latestLocale = locale;
    if (isOutputReady)
        send(QStringLiteral("locale"), locale);
}

void PrompterMessageRelay::cacheMode(const QString &mode)
{
    if (mode != QLatin1String("closed") && mode != QLatin1String("floating") &&
        mode != QLatin1String("externalDisplay"))
        return;
    latestMode = mode;
    if (isOutputReady)
        send(QStringLiteral("mode"), QVariantMap{{QStringLiteral("mode"), mode}});
}

bool PrompterMessageRelay::markOutputReady()
{
    if (isOutputReady)
        return false;
    // Set before the replay, so a value cached from within one of these sends goes out as well.
    isOutputReady = true;
    if (latestMode)
        send(QStringLiteral("mode"), QVariantMap{{QStringLiteral("mode"), *latestMode}});
    if (latestLocale)
        send(QStringLiteral("locale"), *latestLocale);
    // The flag is tested again because a send above may have led to reset(), which clears it.
    if (latestSnapshot && isOutputReady)
        send(QStringLiteral("snapshot"), *latestSnapshot);
    return true;
}

void PrompterMessageRelay::reset()
{
    isOutputReady = false;
    latestMode.reset();
    sendToOutput = {};
}
