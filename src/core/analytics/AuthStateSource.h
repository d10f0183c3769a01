#pragma once
// The authentication events the analytics bridge mirrors into the client's
// user identity. The account service feeds authStateSourceProvider; until it
// does, no event ever arrives.
#include "core/Providers.h"

#include <QString>
#include <QVariantMap>
#include <functional>
#include <map>
#include <memory>
#include <optional>

enum class AuthChangeEvent { initialSession, signedIn, signedOut, tokenRefreshed, userUpdated, passwordRecovery };

struct AuthUser {
    QString id;
    std::optional<QString> email;
    // ISO-8601 texts of the auth service.
    std::optional<QString> createdAt;
    std::optional<QString> lastSignInAt;
    // Free-form profile values ("avatar_url", "full_name").
    QVariantMap userMetadata;
    bool operator==(const AuthUser &) const = default;
};

struct AuthState {
    AuthChangeEvent event = AuthChangeEvent::initialSession;
    // The session's user; none without a session.
    std::optional<AuthUser> user;
    bool operator==(const AuthState &) const = default;
};

class AuthStateSource
{
public:
    using Listener = std::function<void(const AuthState &state)>;

    virtual ~AuthStateSource() = default;
    // The latest event, if one has arrived.
    virtual std::optional<AuthState> current() const = 0;
    virtual int subscribe(Listener listener) = 0;
    virtual void unsubscribe(int id) = 0;
};

// A source fed by hand: the default until the account service takes over, and the tests' source.
class ManualAuthStateSource final : public AuthStateSource
{
public:
    std::optional<AuthState> current() const override { return m_current; }
    int subscribe(Listener listener) override
    {
        m_listeners.emplace(m_nextId, std::move(listener));
        return m_nextId++;
    }
    void unsubscribe(int id) override { m_listeners.erase(id); }

    void emitState(const AuthState &state)
    {
        m_current = state;
        const auto listeners = m_listeners;
        for (const auto &[id, listener] : listeners)
            listener(state);
    }

private:
    std::optional<AuthState> m_current;
    std::map<int, Listener> m_listeners;
    int m_nextId = 1;
};

inline const Provider<std::shared_ptr<AuthStateSource>> authStateSourceProvider(
    [](ProviderRef &) -> std::shared_ptr<AuthStateSource> { return std::make_shared<ManualAuthStateSource>(); },
    "authStateSourceProvider");
