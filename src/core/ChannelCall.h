#pragma once
// A method-channel call as a future: success gives the value; an error reply fails with
// PlatformChannelError; a channel or method nobody handles fails with MissingChannelHandlerError.
#include "core/AsyncSupport.h"
#include "core/MethodChannel.h"

#include <QFuture>
#include <QVariant>

class PlatformChannelError : public SpeechError
{
public:
    PlatformChannelError(const QString &code, const QString &message)
        : SpeechError(QStringLiteral("PlatformException(%1, %2)").arg(code, message)), m_code(code),
          m_errorMessage(message)
    {
    }
    QString code() const { return m_code; }
    // The error reply's own message (message() is the whole text).
    QString errorMessage() const { return m_errorMessage; }

private:
    QString m_code;
    QString m_errorMessage;
};

class MissingChannelHandlerError : public SpeechError
{
public:
    MissingChannelHandlerError(const QString &method, const QString &channel)
        : SpeechError(QStringLiteral("No implementation found for method %1 on channel %2").arg(method, channel))
    {
    }
};

QFuture<QVariant> invokeChannelMethod(const MethodChannel &channel, const QString &method,
                                      const QVariant &arguments = QVariant());
