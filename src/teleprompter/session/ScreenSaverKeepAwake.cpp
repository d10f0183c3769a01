/*
 * Turns a wish to stay awake into Inhibit and UnInhibit calls on the session bus. The cookie in
 * m_cookie is the whole state: having one means the hold is on. setEnabled() waits for each answer
 * and must therefore allow for the object's end or another call's result in the meantime, while
 * releaseNow() sends the release and forgets it.
 */
#include "teleprompter/session/ScreenSaverKeepAwake.h"

#include "core/AsyncSupport.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

const QString serviceName = QStringLiteral("org.freedesktop.ScreenSaver");
const QString objectPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString interfaceName = QStringLiteral("org.freedesktop.ScreenSaver");
const QString applicationName = QStringLiteral("Oratelle");
const QString inhibitReason = QStringLiteral("Voice follow is listening");

QDBusMessage screenSaverCall(const QString &method)
{
    return QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName, method);
}

// The reply of an asynchronous call, or its error as a SpeechError with the bus's message.
QFuture<QDBusMessage> replyOf(const QDBusConnection &connection, const QDBusMessage &call)
{
    Completer<QDBusMessage> done;
    // Checked before the call is sent, so a missing bus gives an error that names it as the cause.
    if (!connection.isConnected()) {
        done.completeError(std::make_exception_ptr(
            SpeechError(QStringLiteral("No session bus: ") + connection.lastError().message())));
        return done.future();
    }
    auto *watcher = new QDBusPendingCallWatcher(connection.asyncCall(call));
    // The watcher is its own context and deletes itself once finished; the lambda's copy of the
    // completer settles the future already returned.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [done, watcher]() mutable {
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        if (reply.type() == QDBusMessage::ErrorMessage)
            done.completeError(
                std::make_exception_ptr(SpeechError(reply.errorName() + QStringLiteral(": ") + reply.errorMessage())));
        else
            done.complete(reply);
    });
    return done.future();
}

} // namespace

QDBusConnection ScreenSaverKeepAwake::connection()
{
    if (!m_connection)
        m_connection = QDBusConnection::sessionBus();
    return *m_connection;
}

QFuture<void> ScreenSaverKeepAwake::setEnabled(bool enabled)
{
    if (enabled == m_cookie.has_value())
        co_return;
    // Taken before the first await: afterwards it is the one way to tell whether the members may
    // still be touched.
    const std::weak_ptr<bool> alive = m_alive;
    if (enabled) {
        QDBusMessage call = screenSaverCall(QStringLiteral("Inhibit"));
        call << applicationName << inhibitReason;
        const auto replyPending = replyOf(connection(), call);
        const QDBusMessage reply = co_await replyPending;
        if (alive.expired())
            co_return; // the bus drops the inhibition when the process ends
        const QList<QVariant> arguments = reply.arguments();
        // A reply can arrive without error and still lack a usable cookie; with nothing to hand
        // back later, it counts as a failure.
        if (arguments.isEmpty() || !arguments.first().canConvert<uint>())
            throw SpeechError(QStringLiteral("Inhibit returned no cookie"));
        const uint cookie = arguments.first().toUInt();
        // Two calls with true can both pass the first check while no cookie is held. If 5 lands
        // first and 6 second, 5 stays and 6 is returned, so one later release ends the hold.
        if (m_cookie) // another hold landed meanwhile: give this extra cookie back
            connection().asyncCall(screenSaverCall(QStringLiteral("UnInhibit")) << cookie);
        else
            m_cookie = cookie;
        co_return;
    }
    const uint cookie = *m_cookie;
    // Cleared before the wait, so isHeld() reads false at once and a second release meanwhile
    // sends nothing.
    m_cookie.reset();
    QDBusMessage call = screenSaverCall(QStringLiteral("UnInhibit"));
    call << cookie;
    try {
        {
            const auto pending = replyOf(connection(), call);
            co_await pending;
        }
    } catch (...) {
        // The failure still reaches the caller, but the cookie cannot be put back into an object
        // that has gone.
        if (alive.expired())
            throw;
        // A new hold may have landed during the wait; its cookie must not be overwritten by the
        // old one.
        if (!m_cookie) // still ours to hand back on the next try
            m_cookie = cookie;
        throw;
    }
}

void ScreenSaverKeepAwake::releaseNow()
{
    if (!m_cookie)
        return;
    QDBusMessage call = screenSaverCall(QStringLiteral("UnInhibit"));
    call << *m_cookie;
    m_cookie.reset();
    // A bus that is not connected is passed over quietly, as no caller waits for the outcome.
    if (QDBusConnection bus = connection(); bus.isConnected())
        bus.asyncCall(call);
}

ScreenSaverKeepAwake &screenSaverKeepAwake()
{
    static ScreenSaverKeepAwake service;
    return service;
}
