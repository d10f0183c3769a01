#pragma once
// The one way the app sends product-analytics events. Nothing is sent until
// setupAnalytics succeeded; events before that are dropped, not queued.
#include "core/Providers.h"
#include "core/analytics/AnalyticsClient.h"

#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

inline constexpr const char *appFirstOpenLoggedKey = "analytics_app_first_open_logged";
inline constexpr const char *analyticsAppChannel = "self_host";

class AnalyticsService
{
public:
    // Key and host default to the build configuration.
    explicit AnalyticsService(std::shared_ptr<AnalyticsClient> client);
    AnalyticsService(std::shared_ptr<AnalyticsClient> client, QString apiKey, QString host);

    // False when already ready or when the client could not be set up.
    bool setupAnalytics();
    bool isReady() const { return m_ready; }

    void captureEvent(const QString &name, const std::optional<QVariantMap> &properties = std::nullopt);
    void identifyUser(const QString &userId, const QVariantMap &userProperties, const QVariantMap &setOnce);
    void resetAnalytics();
    // A page with this route name became current; "/" is recorded as "root ('/')".
    void recordScreenView(const QString &routeName);

    AnalyticsConfig configuration() const;
    AnalyticsClient &client() { return *m_client; }

private:
    std::shared_ptr<AnalyticsClient> m_client;
    QString m_apiKey;
    QString m_host;
    bool m_ready = false;
};

// "teleprompter_session_started" and "teleprompter_session_ended" go by shorter names.
QString analyticsEventAlias(const QString &name);

// Version "+" build number as the package describes itself; absent when unknown.
std::optional<QString> packageVersionText();

// The analytics client: none by default, so nothing is ever sent; the app's root container holds
// its HTTP client (app/analytics/ProductAnalyticsClient.h), tests put a local one in its place.
extern const Provider<std::shared_ptr<AnalyticsClient>> analyticsClientProvider;
extern const Provider<std::shared_ptr<AnalyticsService>> analyticsServiceProvider;
// Overridable so a test can stand for a package whose version can't be read.
extern const Provider<std::function<std::optional<QString>()>> packageVersionProvider;

// Sends "app_first_open" once per installation. A failure propagates and
// leaves the flag unset, so the next launch tries again.
void logAppFirstOpen(AnalyticsService &analytics, ProviderContainer &container);
