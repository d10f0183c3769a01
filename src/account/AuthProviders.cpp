/*
 * Wires the account objects into the provider container and carries the auth client's events to
 * the UI. The client, configuration, sign-in clients and avatar cache feed authServiceProvider.
 * AuthStateChangesNotifier turns listener callbacks into an AsyncValue, from which
 * currentUserProvider derives the user. BackendAuthStateSource offers the same events through the
 * AuthStateSource interface and copes with a backend that does not exist yet.
 */
#include "account/AuthProviders.h"

#include "account/BackendClient.h"
#include "account/GoogleLoopbackSignIn.h"
#include "core/StateError.h"
#include "library/DatabaseService.h"

const Provider<std::shared_ptr<BackendClient>>
    backendClientProvider([](ProviderRef &) { return sharedBackendClient(); }, "backendClientProvider");

const Provider<AuthServiceConfig>
    authServiceConfigProvider([](ProviderRef &) { return AuthServiceConfig::fromBuild(); },
                              "authServiceConfigProvider");

const Provider<std::shared_ptr<GoogleSignInClient>> googleSignInClientProvider(
    [](ProviderRef &) -> std::shared_ptr<GoogleSignInClient> {
        return std::make_shared<GoogleLoopbackSignIn>(GoogleLoopbackSignIn::Config::fromBuild());
    },
    "googleSignInClientProvider");

const Provider<std::shared_ptr<AppleSignInClient>> appleSignInClientProvider(
    [](ProviderRef &) -> std::shared_ptr<AppleSignInClient> {
        return std::make_shared<UnavailableAppleSignInClient>();
    },
    "appleSignInClientProvider");

// The documents directory is asked for when the provider is built, not when this global is
// initialised at program start.
const Provider<std::shared_ptr<AvatarCache>> avatarCacheProvider(
    [](ProviderRef &) { return std::make_shared<AvatarCache>(databaseServiceInstance().documentsDirectory()); },
    "avatarCacheProvider");

const Provider<std::shared_ptr<AuthService>> authServiceProvider(
    [](ProviderRef &ref) {
        return std::make_shared<AuthService>(ref.watch(backendClientProvider), ref.watch(authServiceConfigProvider),
                                             ref.watch(googleSignInClientProvider),
                                             ref.watch(appleSignInClientProvider), ref.watch(avatarCacheProvider));
    },
    "authServiceProvider");

AsyncValue<AuthStateEvent> AuthStateChangesNotifier::build()
{
    const std::shared_ptr<BackendClient> backend = ref().watch(backendClientProvider);
    const std::shared_ptr<AuthClient> auth = backend->sharedAuth();
    // The listener captures this, so it must be removed when the notifier is disposed; the dispose
    // callback holds its own shared_ptr to the client, which keeps it alive for that removal.
    const int id = auth->onAuthStateChange(
        [this](const AuthStateEvent &event) { setState(AsyncValue<AuthStateEvent>::data(event)); },
        filterNetworkErrors([this](std::exception_ptr error) {
            // The previous value travels with the error, so an error on the stream does not by
            // itself discard the last known event.
            setState(AsyncValue<AuthStateEvent>::error(errorText(error), state().valueOrNull()));
        }));
    ref().onDispose([auth, id] { auth->removeAuthStateListener(id); });
    // An event emitted before this build is picked up here; without one the state stays loading
    // until the listener is called.
    if (const auto last = auth->lastEvent())
        return AsyncValue<AuthStateEvent>::data(*last);
    return AsyncValue<AuthStateEvent>::loading();
}

const NotifierProvider<AuthStateChangesNotifier> authStateChangesProvider("authStateChangesProvider");

// The user of the latest event wins. With no event yet, or one without a session, the client's
// current session is asked, so a user can be known while the stream is still loading.
const Provider<std::optional<AuthUser>> currentUserProvider(
    [](ProviderRef &ref) -> std::optional<AuthUser> {
        const AsyncValue<AuthStateEvent> latest = ref.watch(authStateChangesProvider);
        if (const AuthStateEvent *event = latest.valueOrNull(); event && event->session)
            return event->session->user;
        if (const auto session = ref.watch(backendClientProvider)->auth().currentSession())
            return session->user;
        return std::nullopt;
    },
    "currentUserProvider");

// Takes a function instead of a client, and each call asks it anew, so the source can be created
// before the backend exists. The function may return null.
BackendAuthStateSource::BackendAuthStateSource(std::function<std::shared_ptr<BackendClient>()> backend)
    : m_backend(std::move(backend))
{
}

AuthState BackendAuthStateSource::toAuthState(const AuthStateEvent &event)
{
    AuthState state;
    state.event = event.event;
    if (event.session)
        state.user = event.session->user;
    return state;
}

std::optional<AuthState> BackendAuthStateSource::current() const
{
    const auto backend = m_backend();
    if (!backend)
        return std::nullopt;
    if (const auto last = backend->auth().lastEvent())
        return toAuthState(*last);
    return std::nullopt;
}

int BackendAuthStateSource::subscribe(Listener listener)
{
    const auto backend = m_backend();
    // 0 means nothing was registered. The client's id counter starts at 1, and a caller that got 0
    // must subscribe again once the backend exists.
    if (!backend)
        return 0;
    return backend->auth().onAuthStateChange([listener](const AuthStateEvent &event) { listener(toAuthState(event)); },
                                             filterNetworkErrors({}));
}

void BackendAuthStateSource::unsubscribe(int id)
{
    if (const auto backend = m_backend())
        backend->auth().removeAuthStateListener(id);
}

ProviderOverride authStateSourceFromBackendClient()
{
    return authStateSourceProvider.overrideWith([](ProviderRef &) -> std::shared_ptr<AuthStateSource> {
        // The initialized check comes first, so sharedBackendClient() is not called before the
        // client is set up; the source sees null until then.
        return std::make_shared<BackendAuthStateSource>(
            [] { return isBackendClientInitialized() ? sharedBackendClient() : nullptr; });
    });
}

// An empty result means either no user or a provider that threw a std::exception; the caller
// cannot tell which.
std::optional<AuthUser> currentUserOrNone(ProviderContainer &container)
{
    try {
        return container.read(currentUserProvider);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// The callback gets no values, so the caller reads the user again. If listening throws a
// std::exception, the returned subscription is empty and changed is not called through it.
ProviderSubscription listenToCurrentUser(ProviderContainer &container, std::function<void()> changed)
{
    try {
        return container.listen(currentUserProvider, [changed](const std::optional<AuthUser> &,
                                                               const std::optional<AuthUser> &) { changed(); });
    } catch (const std::exception &) {
        return {};
    }
}
