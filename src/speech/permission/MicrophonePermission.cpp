/*
 * Sends permission calls over the channel and hands each reply future to a helper coroutine that
 * makes the typed result. The member functions touch m_channel only to start the call; from then
 * on the helper holds the reply, so a pending answer does not lean on the client object. The
 * status, request and open-settings helpers let failures through, while canOpenOf and
 * authorizedQuietlyOf catch them and give false.
 */
#include "speech/permission/MicrophonePermission.h"

#include "core/ChannelCall.h"
#include "core/Log.h"

MicrophonePermissionStatus parseMicrophonePermissionStatus(const QVariant &reply)
{
    if (reply.typeId() == QMetaType::QString) {
        const QString text = reply.toString();
        if (text == QLatin1String("notDetermined"))
            return MicrophonePermissionStatus::notDetermined;
        if (text == QLatin1String("authorized"))
            return MicrophonePermissionStatus::authorized;
        if (text == QLatin1String("restricted"))
            return MicrophonePermissionStatus::restricted;
    }
    // A default rather than a match: "denied", a text not listed above and a null reply all end
    // here.
    return MicrophonePermissionStatus::denied;
}

MicrophonePermission::MicrophonePermission(BinaryMessenger *messenger)
    : m_channel(QString::fromLatin1(microphonePermissionChannelName), messenger)
{
}

namespace {
// The replies are read by free functions: nothing of the client is used once a reply is awaited.
QFuture<MicrophonePermissionStatus> statusOf(QFuture<QVariant> reply)
{
    const QVariant value = co_await reply;
    co_return parseMicrophonePermissionStatus(value);
}

QFuture<bool> grantedOf(QFuture<QVariant> reply)
{
    const QVariant value = co_await reply;
    // The type is tested first because toBool() converts: a reply of 1 or "true" counts as not
    // granted.
    co_return value.typeId() == QMetaType::Bool &&value.toBool();
}

QFuture<void> doneOf(QFuture<QVariant> reply)
{
    // The value is not used; awaiting it makes this future finish or fail with the call.
    co_await reply;
}

// An error, a reply that is not a bool and a plain false give the same answer. Unlike in
// authorizedQuietlyOf, nothing is logged.
QFuture<bool> canOpenOf(QFuture<QVariant> reply)
{
    try {
        const QVariant answer = co_await reply;
        co_return answer.typeId() == QMetaType::Bool &&answer.toBool();
    } catch (...) {
    }
    co_return false;
}

QFuture<bool> authorizedQuietlyOf(QFuture<QVariant> reply)
{
    try {
        const QVariant status = co_await reply;
        co_return parseMicrophonePermissionStatus(status) == MicrophonePermissionStatus::authorized;
    } catch (...) {
        logWarning(QStringLiteral("Background microphone authorization query failed: ") +
                       errorText(std::current_exception()),
                   QStringLiteral("SpeechProvider"));
    }
    co_return false;
}
} // namespace

QFuture<MicrophonePermissionStatus> MicrophonePermission::queryMicrophonePermission() const
{
    return statusOf(invokeChannelMethod(m_channel, QStringLiteral("getStatus")));
}

QFuture<bool> MicrophonePermission::requestMicrophonePermission() const
{
    return grantedOf(invokeChannelMethod(m_channel, QStringLiteral("request")));
}

QFuture<void> MicrophonePermission::openMicrophoneSettings() const
{
    return doneOf(invokeChannelMethod(m_channel, QStringLiteral("openSettings")));
}

QFuture<bool> MicrophonePermission::isMicrophoneAuthorizedQuietly() const
{
    return authorizedQuietlyOf(invokeChannelMethod(m_channel, QStringLiteral("getStatus")));
}

QFuture<bool> MicrophonePermission::canOpenMicrophoneSettings() const
{
    return canOpenOf(invokeChannelMethod(m_channel, QStringLiteral("canOpenSettings")));
}
