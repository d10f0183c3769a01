/*
 * Turns authentication events into calls on the analytics service: a session's user is identified,
 * a fresh sign-up is also captured, and signing out resets the identity. startAuthAnalytics takes
 * the source from the container, handles its current state and then subscribes, so both paths meet
 * in onAuthEventForAnalytics.
 */
#include "core/analytics/AuthAnalyticsBridge.h"

#include "core/Clock.h"
#include "core/analytics/AnalyticsService.h"

namespace {
std::optional<QDateTime> parseAuthTime(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    // A text the millisecond format rejects gets a second try as plain ISO; one that fails both
    // counts as missing.
    QDateTime parsed = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(*text, Qt::ISODate);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}
} // namespace

bool isNewlyCreatedAccount(const AuthUser &user)
{
    const std::optional<QDateTime> created = parseAuthTime(user.createdAt);
    const std::optional<QDateTime> lastSignIn = parseAuthTime(user.lastSignInAt);
    // Without both times the account counts as an old one, so no sign-up is reported.
    if (!created || !lastSignIn)
        return false;
    // The order of the two times doesn't matter: 299,000 ms apart counts as new, 301,000 ms does
    // not.
    return qAbs(created->msecsTo(*lastSignIn)) <= 300'000;
}

AuthAnalyticsBridge::AuthAnalyticsBridge(ProviderContainer &container, NowFunction now)
    : m_container(container), m_now(std::move(now))
{
}

AuthAnalyticsBridge::~AuthAnalyticsBridge()
{
    // The listener captures this, so it must not outlast the bridge; m_source is null if the
    // bridge was never started.
    if (m_source)
        m_source->unsubscribe(m_subscription);
}

void AuthAnalyticsBridge::startAuthAnalytics()
{
    if (m_source)
        return;
    m_source = m_container->read(authStateSourceProvider);
    if (const std::optional<AuthState> current = m_source->current())
        onAuthEventForAnalytics(*current);
    m_subscription = m_source->subscribe([this](const AuthState &state) { onAuthEventForAnalytics(state); });
}

void AuthAnalyticsBridge::onAuthEventForAnalytics(const AuthState &state)
{
    ProviderContainer *container = m_container.get();
    if (!container)
        return; // an auth event after the app's container has gone
    std::shared_ptr<AnalyticsService> analytics = container->read(analyticsServiceProvider);
    switch (state.event) {
    case AuthChangeEvent::signedIn:
    case AuthChangeEvent::initialSession:
    case AuthChangeEvent::tokenRefreshed:
        if (!state.user)
            return;
        identifySignedInUser(*analytics, *state.user);
        // A restored session or refreshed token only identifies the user, even when the account is
        // new.
        if (state.event == AuthChangeEvent::signedIn && isNewlyCreatedAccount(*state.user))
            analytics->captureEvent(QStringLiteral("user_signed_up"),
                                    QVariantMap{{QStringLiteral("user_id"), state.user->id}});
        return;
    case AuthChangeEvent::signedOut:
        analytics->resetAnalytics();
        return;
    default:
        return;
    }
}

void AuthAnalyticsBridge::identifySignedInUser(AnalyticsService &analytics, const AuthUser &user)
{
    // A missing email is sent as an empty text; the time goes into the separate set-once map.
    analytics.identifyUser(user.id,
                           {{QStringLiteral("email"), user.email.value_or(QString())},
                            {QStringLiteral("app_channel"), QString::fromLatin1(analyticsAppChannel)}},
                           {{QStringLiteral("first_seen_at"), m_now().toUTC().toString(Qt::ISODateWithMs)}});
}

const Provider<std::shared_ptr<AuthAnalyticsBridge>> authAnalyticsBridgeProvider(
    [](ProviderRef &ref) {
        return std::make_shared<AuthAnalyticsBridge>(ref.container(), [] { return appClock().now(); });
    },
    "authAnalyticsBridgeProvider");
