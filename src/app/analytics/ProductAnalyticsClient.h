#pragma once
// Our client for the product-analytics service (its batch capture API):
// events queue in memory and in a small file, and go up in batches when
// enough have gathered or the upload interval passes. A failed upload keeps
// the events for the next attempt; nothing here ever blocks or reports to the user.
#include "core/Providers.h"
#include "core/analytics/AnalyticsClient.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <memory>

class Clock;
class QNetworkAccessManager;
class Timer;
class TimerScheduler;

class ProductAnalyticsClient : public QObject, public AnalyticsClient
{
    Q_OBJECT
public:
    // storagePath keeps the anonymous id, the identified user and unsent events across launches.
    ProductAnalyticsClient(TimerScheduler &timers, const Clock &clock, const QString &storagePath);
    ~ProductAnalyticsClient() override;

    static QString defaultStoragePath();

    bool setup(const AnalyticsConfig &config) override;
    void capture(const QString &event, const std::optional<QVariantMap> &properties) override;
    void identify(const QString &userId, const QVariantMap &userProperties,
                  const QVariantMap &userPropertiesSetOnce) override;
    void reset() override;
    void screen(const QString &screenName) override;
    void flush() override;

    QString distinctId() const { return m_distinctId; }
    int queuedCount() const { return int(m_queue.size()); }

signals:
    // After each upload attempt: whether the service took the batch.
    void uploadFinished(bool accepted);

private:
    void enqueue(const QString &event, QJsonObject properties);
    void load();
    void save();
    void scheduleSave();

    TimerScheduler &m_timers;
    const Clock &m_clock;
    QString m_storagePath;
    AnalyticsConfig m_config;
    bool m_ready = false;
    QNetworkAccessManager *m_network = nullptr;
    std::unique_ptr<Timer> m_flushTimer;
    QList<QJsonObject> m_queue;
    int m_inFlight = 0; // events of the request under way, taken from the queue head
    QString m_anonymousId;
    QString m_distinctId;
    bool m_identified = false;
    QString m_screenName;
    bool m_savePending = false;
};

// analyticsClientProvider with this client, on the app's clock and Qt timers, for the
// application's root container.
ProviderOverride productAnalyticsClient();
