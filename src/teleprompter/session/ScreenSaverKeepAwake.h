#pragma once
// Holds the display awake through the desktop's screen saver service on the session bus
// (org.freedesktop.ScreenSaver: Inhibit gives a cookie, UnInhibit hands it back). The bus drops
// an inhibition when the process ends, so a crash leaves none behind.
#include <QDBusConnection>
#include <QFuture>
#include <QString>
#include <memory>
#include <optional>

class ScreenSaverKeepAwake
{
public:
    // The session bus, connected on first use.
    ScreenSaverKeepAwake() = default;
    explicit ScreenSaverKeepAwake(QDBusConnection connection) : m_connection(std::move(connection)) {}

    // true: inhibit the screen saver; false: hand the cookie back. Asking for the state already
    // held succeeds at once. Without a bus or the service, the future fails with the bus's error.
    QFuture<void> setEnabled(bool enabled);
    bool isHeld() const { return m_cookie.has_value(); }
    // Hands a held cookie back without waiting for the answer.
    void releaseNow();

private:
    QDBusConnection connection();

    std::optional<QDBusConnection> m_connection;
    std::optional<uint> m_cookie;
    // Gone with the object: an answer that comes later touches nothing of it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The process-wide service on the session bus.
ScreenSaverKeepAwake &screenSaverKeepAwake();
