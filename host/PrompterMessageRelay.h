#pragma once
// Keeps the latest snapshot, locale and mode from the main side and forwards them to the output
// engine once it is ready; when it becomes ready, replays what it holds.
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <optional>

class PrompterMessageRelay
{
public:
    using Sender = std::function<void(const QString &method, const QVariant &arguments)>;

    explicit PrompterMessageRelay(Sender sendToOutput = {});

    void cacheSnapshot(const QVariantMap &snapshot);
    void cacheLocale(const QVariantMap &locale);
    // Only "closed", "floating" and "externalDisplay" are stored and sent.
    void cacheMode(const QString &mode);
    // False when already ready; otherwise replays mode, locale and snapshot, in this order.
    bool markOutputReady();
    // Sends through sendToOutput; nothing without an output engine.
    void send(const QString &method, const QVariant &arguments = QVariant()) const;
    // Back to not ready, no mode and no sender; snapshot and locale stay for the next engine.
    void reset();

    Sender sendToOutput;
    bool isOutputReady = false;
    std::optional<QVariantMap> latestSnapshot;
    std::optional<QVariantMap> latestLocale;
    std::optional<QString> latestMode;
};
