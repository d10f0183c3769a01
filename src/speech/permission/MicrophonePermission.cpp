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
    return MicrophonePermissionStatus::denied;
}

MicrophonePermission::MicrophonePermission(BinaryMessenger *messenger)
    : m_channel(QString::fromLatin1(microphonePermissionChannelName), messenger)
{
}

QFuture<MicrophonePermissionStatus> MicrophonePermission::queryMicrophonePermission() const
{
    const QVariant reply = co_await invokeChannelMethod(m_channel, QStringLiteral("getStatus"));
    co_return parseMicrophonePermissionStatus(reply);
}

QFuture<bool> MicrophonePermission::requestMicrophonePermission() const
{
    const QVariant reply = co_await invokeChannelMethod(m_channel, QStringLiteral("request"));
    co_return reply.typeId() == QMetaType::Bool &&reply.toBool();
}

QFuture<void> MicrophonePermission::openMicrophoneSettings() const
{
    co_await invokeChannelMethod(m_channel, QStringLiteral("openSettings"));
}

QFuture<bool> MicrophonePermission::canOpenMicrophoneSettings() const
{
    const QFuture<QVariant> reply = invokeChannelMethod(m_channel, QStringLiteral("canOpenSettings"));
    try {
        const QVariant answer = co_await reply;
        co_return answer.typeId() == QMetaType::Bool &&answer.toBool();
    } catch (...) {
    }
    co_return false;
}

QFuture<bool> MicrophonePermission::isMicrophoneAuthorizedQuietly() const
{
    const QFuture<QVariant> reply = invokeChannelMethod(m_channel, QStringLiteral("getStatus"));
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
