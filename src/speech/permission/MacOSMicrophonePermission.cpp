/*
 * Turns microphone-permission calls into channel messages and reads the replies. Status replies go
 * through parseMicrophonePermissionStatus, which the plain and the quiet query share. The query,
 * request and open-settings calls pass a channel failure on through their futures, while
 * isMicrophoneAuthorizedQuietly logs it and answers false.
 */
#include "speech/permission/MacOSMicrophonePermission.h"

#include "core/ChannelCall.h"
#include "core/Log.h"

MacOSMicrophonePermissionStatus parseMicrophonePermissionStatus(const QVariant &reply)
{
    if (reply.typeId() == QMetaType::QString) {
        const QString text = reply.toString();
        if (text == QLatin1String("notDetermined"))
            return MacOSMicrophonePermissionStatus::notDetermined;
        if (text == QLatin1String("authorized"))
            return MacOSMicrophonePermissionStatus::authorized;
        if (text == QLatin1String("restricted"))
            return MacOSMicrophonePermissionStatus::restricted;
    }
    // Takes the text "denied", unknown texts and replies that are not strings, a null one
    // included, so doubt does not read as access.
    return MacOSMicrophonePermissionStatus::denied;
}

MacOSMicrophonePermission::MacOSMicrophonePermission(BinaryMessenger *messenger)
    : m_channel(QString::fromLatin1(microphonePermissionChannelName), messenger)
{
}

QFuture<MacOSMicrophonePermissionStatus> MacOSMicrophonePermission::queryMicrophonePermission() const
{
    const QVariant reply = co_await invokeChannelMethod(m_channel, QStringLiteral("getStatus"));
    co_return parseMicrophonePermissionStatus(reply);
}

QFuture<bool> MacOSMicrophonePermission::requestMicrophonePermission() const
{
    const QVariant reply = co_await invokeChannelMethod(m_channel, QStringLiteral("request"));
    // The type test comes first because toBool() would also convert other types: the string "true"
    // gives false here.
    co_return reply.typeId() == QMetaType::Bool &&reply.toBool();
}

QFuture<void> MacOSMicrophonePermission::openMicrophoneSettings() const
{
    // The reply's value is dropped; it is awaited so that the end or the failure of the call
    // reaches the caller.
    co_await invokeChannelMethod(m_channel, QStringLiteral("openSettings"));
}

QFuture<bool> MacOSMicrophonePermission::isMicrophoneAuthorizedQuietly() const
{
    const QFuture<QVariant> reply = invokeChannelMethod(m_channel, QStringLiteral("getStatus"));
    try {
        const QVariant status = co_await reply;
        co_return parseMicrophonePermissionStatus(status) == MacOSMicrophonePermissionStatus::authorized;
    } catch (...) {
        logWarning(QStringLiteral("Background microphone authorization query failed: ") +
                       errorText(std::current_exception()),
                   QStringLiteral("SpeechProvider"));
    }
    co_return false;
}
