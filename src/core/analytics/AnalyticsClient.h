#pragma once
// The product-analytics client as the facade sees it.
#include <QString>
#include <QVariantMap>
#include <optional>

struct AnalyticsConfig {
    QString apiKey;
    QString host;
    int flushAt = 20;        // events per upload
    int maxQueueSize = 1000; // oldest events are dropped beyond this
    int maxBatchSize = 50;   // events per request
    int flushIntervalMs = 30'000;
    bool preloadFeatureFlags = false;
    bool sendFeatureFlagEvents = false;
    bool captureApplicationLifecycleEvents = false;
    bool debug = false;
    bool optOut = false;
    // Person profiles are processed for identified users only.
    bool personProfilesIdentifiedOnly = true;
    bool sessionReplay = false;
};

class AnalyticsClient
{
public:
    virtual ~AnalyticsClient() = default;
    // Answers whether the client is ready to send.
    virtual bool setup(const AnalyticsConfig &config) = 0;
    // Properties are optional: an event without them gets no screen name added.
    virtual void capture(const QString &event, const std::optional<QVariantMap> &properties) = 0;
    virtual void identify(const QString &userId, const QVariantMap &userProperties,
                          const QVariantMap &userPropertiesSetOnce) = 0;
    // Forgets the identified user; later events are anonymous again.
    virtual void reset() = 0;
    virtual void screen(const QString &screenName) = 0;
    // Uploads what is queued now.
    virtual void flush() = 0;
};
