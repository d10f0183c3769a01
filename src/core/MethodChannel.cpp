/*
 * Carries method calls and their results as encoded messages over a BinaryMessenger. invokeMethod
 * packs a call into a map and sends it; the lambda installed by setMethodCallHandler unpacks it,
 * runs the handler and packs the result into a list, which MethodResult::decode turns back into a
 * result for the caller's callback. An absent reply stands for notImplemented in both directions.
 * Messages that cannot be understood become error results, so the caller still gets an answer.
 */
#include "core/MethodChannel.h"

#include "core/Log.h"
#include "core/MessageCodec.h"

#include <QDebug>
#include <exception>
#include <memory>

MethodResult MethodResult::success(const QVariant &value)
{
    MethodResult result;
    result.m_kind = Kind::success;
    result.m_value = value;
    return result;
}

MethodResult MethodResult::error(const QString &code, const QString &message, const QVariant &details)
{
    MethodResult result;
    result.m_kind = Kind::error;
    result.m_code = code;
    result.m_message = message;
    result.m_details = details;
    return result;
}

MethodResult MethodResult::notImplemented()
{
    // A default-constructed result already has this kind, with its other fields empty.
    return MethodResult();
}

QString MethodResult::toString() const
{
    switch (m_kind) {
    case Kind::success: {
        QString text;
        // The temporary QDebug ends with this statement, so text is complete before it is
        // returned.
        QDebug(&text).nospace() << "success(" << m_value << ')';
        return text;
    }
    case Kind::error:
        // Both places are filled in one pass, so a "%2" inside the code stays plain text.
        return QStringLiteral("error(%1, %2)").arg(m_code, m_message);
    case Kind::notImplemented:
        break;
    }
    return QStringLiteral("notImplemented");
}

bool MethodResult::operator==(const MethodResult &other) const
{
    return m_kind == other.m_kind && m_value == other.m_value && m_code == other.m_code &&
           m_message == other.m_message && m_details == other.m_details;
}

std::optional<QByteArray> MethodResult::encode() const
{
    switch (m_kind) {
    case Kind::success:
        // The list around the value keeps a success without a value apart from no reply at all,
        // and a value that is itself a three-item list apart from an error.
        return encodeMessage(QVariantList{m_value});
    case Kind::error:
        return encodeMessage(QVariantList{m_code, m_message, m_details});
    case Kind::notImplemented:
        break;
    }
    return std::nullopt;
}

MethodResult MethodResult::decode(const std::optional<QByteArray> &reply)
{
    if (!reply)
        return notImplemented();
    bool ok = false;
    const QVariant value = decodeMessage(*reply, &ok);
    const QVariantList list = value.toList();
    // The length of the list picks the kind: [true] gives success(true), ["busy", "Try later",
    // null] gives an error, and [1, 2] falls through to invalid_reply.
    if (ok && value.typeId() == QMetaType::QVariantList) {
        if (list.size() == 1)
            return success(list[0]);
        if (list.size() == 3 && list[0].typeId() == QMetaType::QString)
            return error(list[0].toString(), list[1].toString(), list[2]);
    }
    return error(QStringLiteral("invalid_reply"), QStringLiteral("The reply is not a method result"));
}

MethodChannel::MethodChannel(const QString &name, BinaryMessenger *messenger, const QString &targetEndpoint)
    : m_name(name), m_messenger(messenger), m_target(targetEndpoint)
{
}

QByteArray MethodChannel::encodeCall(const MethodCall &call)
{
    return encodeMessage(
        QVariantMap{{QStringLiteral("method"), call.method}, {QStringLiteral("args"), call.arguments}});
}

namespace {
std::optional<MethodCall> methodCallOf(const QVariant &value, bool ok)
{
    // Only a map with a text "method" is a call. Missing "args" are accepted and give an invalid
    // QVariant as the arguments.
    if (!ok || value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = value.toMap();
    const QVariant method = map.value(QStringLiteral("method"));
    if (method.typeId() != QMetaType::QString)
        return std::nullopt;
    return MethodCall{method.toString(), map.value(QStringLiteral("args"))};
}
} // namespace

std::optional<MethodCall> MethodChannel::decodeCall(const QByteArray &bytes)
{
    bool ok = false;
    const QVariant value = decodeMessage(bytes, &ok);
    return methodCallOf(value, ok);
}

std::optional<MethodCall> MethodChannel::decodeCall(const QByteArray &bytes, MessageDecoder &decoder)
{
    bool ok = false;
    const QVariant value = decoder.decode(bytes, &ok);
    return methodCallOf(value, ok);
}

void MethodChannel::invokeMethod(const QString &method, const QVariant &arguments, MethodResultCallback onResult) const
{
    // The QPointer turns null when the messenger is destroyed, so a channel may outlive it.
    if (!m_messenger) {
        if (onResult)
            onResult(MethodResult::notImplemented());
        return;
    }
    auto onReply = [onResult](const std::optional<QByteArray> &reply) {
        if (onResult)
            onResult(MethodResult::decode(reply));
    };
    if (m_target.isEmpty())
        m_messenger->send(m_name, encodeCall({method, arguments}), onReply);
    else
        m_messenger->sendTo(m_target, m_name, encodeCall({method, arguments}), onReply);
}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) const
{
    if (!m_messenger)
        return;
    if (!handler) {
        m_messenger->setMessageHandler(m_name, {});
        return;
    }
    // The lambda takes copies and not this, so the handler keeps working after the MethodChannel
    // object that set it is gone.
    const QString channelName = m_name;
    // Shared, because std::function may copy the lambda and the copies must use the same kept
    // items. A new handler starts with a new decoder.
    auto decoder = std::make_shared<MessageDecoder>();
    m_messenger->setMessageHandler(
        m_name, [handler, channelName, decoder](const QByteArray &message, BinaryReply reply) {
            const std::optional<MethodCall> call = decodeCall(message, *decoder);
            if (!call) {
                reply(MethodResult::error(QStringLiteral("invalid_message"),
                                          QStringLiteral("The message is not a method call"))
                          .encode());
                return;
            }
            MethodResultCallback respond = [reply](const MethodResult &result) { reply(result.encode()); };
            // This catches what the handler throws before it returns; work it leaves for later
            // must answer through respond itself.
            try {
                handler(*call, respond);
            } catch (const std::exception &error) {
                logWarning(
                    QStringLiteral("%1 %2 failed: %3").arg(channelName, call->method, QString::fromUtf8(error.what())));
                respond(MethodResult::error(QStringLiteral("error"), QString::fromUtf8(error.what())));
            }
        });
}
