#pragma once
// Mirrors sign-in and sign-out into the analytics client's user identity for
// the life of the process.
#include "core/ProviderContainerHandle.h"
#include "core/Providers.h"
#include "core/analytics/AuthStateSource.h"

#include <QDateTime>
#include <functional>
#include <memory>

class AnalyticsService;

class AuthAnalyticsBridge
{
public:
    using NowFunction = std::function<QDateTime()>;

    AuthAnalyticsBridge(ProviderContainer &container, NowFunction now);
    ~AuthAnalyticsBridge();

    // Handles the current event, then every later one. Started once; later calls do nothing.
    void startAuthAnalytics();
    bool isStarted() const { return bool(m_source); }

    void onAuthEventForAnalytics(const AuthState &state);

private:
    void identifySignedInUser(AnalyticsService &analytics, const AuthUser &user);

    // Auth events come from a service that may outlive the container.
    ProviderContainerHandle m_container;
    NowFunction m_now;
    std::shared_ptr<AuthStateSource> m_source;
    int m_subscription = 0;
};

// True when the account's creation and last sign-in lie at most 300 s apart.
bool isNewlyCreatedAccount(const AuthUser &user);

extern const Provider<std::shared_ptr<AuthAnalyticsBridge>> authAnalyticsBridgeProvider;
