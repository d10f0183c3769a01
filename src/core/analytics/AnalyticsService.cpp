/*
 * Puts a readiness gate between the application and the analytics client: until setup succeeds,
 * events, identities and screen views are dropped, not queued. Event names pass through an alias
 * table on their way to the client. The providers at the end wire the service to a client that is
 * null unless overridden, and logAppFirstOpen uses the service together with stored preferences to
 * send one event per installation's stored flag.
 */
#include "core/analytics/AnalyticsService.h"

#include "core/BuildConfig.h"
#include "core/PackageInfo.h"
#include "core/SharedPreferencesProvider.h"

#include <stdexcept>

AnalyticsService::AnalyticsService(std::shared_ptr<AnalyticsClient> client)
    : AnalyticsService(std::move(client), QString::fromUtf8(buildconfig::analyticsKey),
                       QString::fromUtf8(buildconfig::analyticsHost))
{
}

AnalyticsService::AnalyticsService(std::shared_ptr<AnalyticsClient> client, QString apiKey, QString host)
    : m_client(std::move(client)), m_apiKey(std::move(apiKey)), m_host(std::move(host))
{
}

AnalyticsConfig AnalyticsService::configuration() const
{
    // Only the key and host are filled in; the rest keeps the struct's defaults, such as uploads
    // at 20 events.
    AnalyticsConfig config;
    config.apiKey = m_apiKey;
    config.host = m_host;
    return config;
}

bool AnalyticsService::setupAnalytics()
{
    // False also answers a repeated call after a successful setup, so it does not mean the service
    // is unready.
    if (m_ready || !m_client)
        return false;
    try {
        m_ready = m_client->setup(configuration());
    } catch (...) {
        // A throwing client counts as one that is not ready, and a later call may try again.
        m_ready = false;
    }
    return m_ready;
}

void AnalyticsService::captureEvent(const QString &name, const std::optional<QVariantMap> &properties)
{
    if (m_ready)
        m_client->capture(analyticsEventAlias(name), properties);
}

void AnalyticsService::identifyUser(const QString &userId, const QVariantMap &userProperties,
                                    const QVariantMap &setOnce)
{
    if (m_ready)
        m_client->identify(userId, userProperties, setOnce);
}

void AnalyticsService::resetAnalytics()
{
    if (m_ready)
        m_client->reset();
}

void AnalyticsService::recordScreenView(const QString &routeName)
{
    if (!m_ready || routeName.isEmpty())
        return;
    // The bare "/" is sent under a readable name; other routes go out unchanged.
    m_client->screen(routeName == QLatin1String("/") ? QStringLiteral("root ('/')") : routeName);
}

// Callers keep using the long names; captureEvent swaps them just before sending. A name without
// an alias comes back as it is.
QString analyticsEventAlias(const QString &name)
{
    if (name == QLatin1String("teleprompter_session_started"))
        return QStringLiteral("tp_session_start");
    if (name == QLatin1String("teleprompter_session_ended"))
        return QStringLiteral("tp_session_end");
    return name;
}

std::optional<QString> packageVersionText()
{
    const PackageInfo package = buildPackageInfo();
    if (!package.isKnown())
        return std::nullopt;
    if (package.buildNumber.isEmpty())
        return package.version;
    // Version 1.4.2 with build number 57 gives "1.4.2+57"; without a build number it stays
    // "1.4.2".
    return package.version + QLatin1Char('+') + package.buildNumber;
}

const Provider<std::shared_ptr<AnalyticsClient>>
    analyticsClientProvider([](ProviderRef &) -> std::shared_ptr<AnalyticsClient> { return nullptr; },
                            "analyticsClientProvider");

const Provider<std::shared_ptr<AnalyticsService>> analyticsServiceProvider(
    [](ProviderRef &ref) { return std::make_shared<AnalyticsService>(ref.read(analyticsClientProvider)); },
    "analyticsServiceProvider");

// Provides the function rather than its text, so the version is looked up at the call, where
// logAppFirstOpen can catch a failure.
const Provider<std::function<std::optional<QString>()>>
    packageVersionProvider([](ProviderRef &) { return std::function<std::optional<QString>()>(packageVersionText); },
                           "packageVersionProvider");

void logAppFirstOpen(AnalyticsService &analytics, ProviderContainer &container)
{
    // Nothing can have been sent before the client is set up: the flag waits for a launch that sends.
    if (!analytics.isReady())
        return;
    const std::shared_ptr<PreferencesStore> preferences = container.read(sharedPreferencesProvider);
    // A flag that was never stored counts as not yet logged.
    if (preferences->getBool(QLatin1String(appFirstOpenLoggedKey)).value_or(false))
        return;
    std::optional<QString> version;
    try {
        version = container.read(packageVersionProvider)();
    } catch (...) {
        // The version is optional detail: if reading it fails, the event still goes out without
        // app_version.
        version.reset();
    }
    QVariantMap properties{{QStringLiteral("app_channel"), QString::fromLatin1(analyticsAppChannel)}};
    if (version)
        properties.insert(QStringLiteral("app_version"), *version);
    analytics.captureEvent(QStringLiteral("app_first_open"), properties);
    // Stored after the capture, so an interruption between the two repeats the event at a later
    // launch instead of losing it. A failed write reaches the caller as an exception.
    if (!preferences->setBool(QLatin1String(appFirstOpenLoggedKey), true))
        throw std::runtime_error(preferences->error().toStdString());
}
