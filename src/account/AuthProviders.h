#pragma once
// Who is signed in, for the rest of the app, and the account service.
//
//   authStateChangesProvider  the latest auth-state event (network errors dropped)
//   currentUserProvider       the signed-in user, or none
//   authServiceProvider       the AuthService over the backend client
#include "account/AuthService.h"
#include "account/AuthTypes.h"
#include "core/AsyncValue.h"
#include "core/Providers.h"
#include "core/analytics/AuthStateSource.h"

#include <memory>
#include <optional>

class BackendClient;

// The process's backend client; reading it before start-up initialised it throws StateError.
extern const Provider<std::shared_ptr<BackendClient>> backendClientProvider;
extern const Provider<AuthServiceConfig> authServiceConfigProvider;
extern const Provider<std::shared_ptr<GoogleSignInClient>> googleSignInClientProvider;
extern const Provider<std::shared_ptr<AppleSignInClient>> appleSignInClientProvider;
extern const Provider<std::shared_ptr<AvatarCache>> avatarCacheProvider;
extern const Provider<std::shared_ptr<AuthService>> authServiceProvider;

// Loading until the first event; an error (other than a network error) keeps the last event.
class AuthStateChangesNotifier : public Notifier<AsyncValue<AuthStateEvent>>
{
protected:
    AsyncValue<AuthStateEvent> build() override;
};
extern const NotifierProvider<AuthStateChangesNotifier> authStateChangesProvider;
extern const Provider<std::optional<AuthUser>> currentUserProvider;
// The signed-in user; none as well while no backend client is set up (screens built before
// start-up finished, or without an account service).
std::optional<AuthUser> currentUserOrNone(ProviderContainer &container);
// Calls changed whenever the signed-in user changes; nothing while no backend client is set up.
ProviderSubscription listenToCurrentUser(ProviderContainer &container, std::function<void()> changed);

// The backend client's auth-state events as the analytics bridge reads them.
class BackendAuthStateSource final : public AuthStateSource
{
public:
    explicit BackendAuthStateSource(std::function<std::shared_ptr<BackendClient>()> backend);
    std::optional<AuthState> current() const override;
    int subscribe(Listener listener) override;
    void unsubscribe(int id) override;

    static AuthState toAuthState(const AuthStateEvent &event);

private:
    std::function<std::shared_ptr<BackendClient>()> m_backend;
};

// Puts BackendAuthStateSource behind authStateSourceProvider (app/ installs it).
ProviderOverride authStateSourceFromBackendClient();
