#pragma once
// Method calls over a named channel: invokeMethod(method, arguments) and, on the other side, one
// handler per channel. Arguments and results are plain values (null, bool, integer, double,
// text, bytes, lists, maps) carried as CBOR (core/MessageCodec.h).
//
// A call ends in exactly one MethodResult, delivered later on the caller's thread:
//   success(value); error(code, message, details) - codes such as "invalid_arguments",
//   "output_unavailable", "output_operation_failed"; or notImplemented(): nobody handles the
//   channel or the method. notImplemented is not an error: callers that may run without a host
//   handler test for it and fall back.
//
//   MethodChannel channel(QStringLiteral("oratelle/desktop_window_control"), &hostMessenger);
//   channel.setMethodCallHandler([](const MethodCall &call, MethodResultCallback respond) {
//       if (call.method == QLatin1String("setAlwaysOnTop"))
//           return respond(MethodResult::success(true));
//       respond(MethodResult::notImplemented());
//   });
//   MethodChannel(QStringLiteral("oratelle/desktop_window_control"), &engineMessenger)
//       .invokeMethod(QStringLiteral("setAlwaysOnTop"), QVariantMap{{"enabled", true}},
//                     [](const MethodResult &result) { if (result.isError()) ...; });
#include "core/BinaryMessenger.h"

#include <QPointer>
#include <QVariant>

class MessageDecoder;

struct MethodCall {
    QString method;
    QVariant arguments;
};

class MethodResult
{
public:
    enum class Kind { success, error, notImplemented };

    static MethodResult success(const QVariant &value = QVariant());
    static MethodResult error(const QString &code, const QString &message = QString(),
                              const QVariant &details = QVariant());
    static MethodResult notImplemented();

    Kind kind() const { return m_kind; }
    bool isSuccess() const { return m_kind == Kind::success; }
    bool isError() const { return m_kind == Kind::error; }
    bool isNotImplemented() const { return m_kind == Kind::notImplemented; }

    QVariant value() const { return m_value; }
    QString errorCode() const { return m_code; }
    QString errorMessage() const { return m_message; }
    QVariant errorDetails() const { return m_details; }

    QString toString() const;
    bool operator==(const MethodResult &other) const;

    // Wire form: [value] for success, [code, message, details] for an error, nothing for
    // notImplemented. A reply that is none of these decodes as error "invalid_reply".
    std::optional<QByteArray> encode() const;
    static MethodResult decode(const std::optional<QByteArray> &reply);

private:
    Kind m_kind = Kind::notImplemented;
    QVariant m_value;
    QString m_code;
    QString m_message;
    QVariant m_details;
};

using MethodResultCallback = std::function<void(const MethodResult &result)>;
// Respond exactly once (later calls are ignored); not responding at all answers notImplemented.
// An exception thrown by the handler answers error("error", its text).
using MethodCallHandler = std::function<void(const MethodCall &call, MethodResultCallback respond)>;

class MethodChannel
{
public:
    // With a target endpoint, calls go to that endpoint only (BinaryMessenger::sendTo), so one
    // side can address one of several engines that handle the same channel name.
    MethodChannel(const QString &name, BinaryMessenger *messenger, const QString &targetEndpoint = QString());

    QString name() const { return m_name; }
    QString targetEndpoint() const { return m_target; }

    // The callback runs later on the calling thread; a missing messenger gives notImplemented.
    void invokeMethod(const QString &method, const QVariant &arguments = QVariant(),
                      MethodResultCallback onResult = {}) const;
    // Replaces the channel's handler on this messenger; an empty handler removes it.
    void setMethodCallHandler(MethodCallHandler handler) const;

    static QByteArray encodeCall(const MethodCall &call);
    static std::optional<MethodCall> decodeCall(const QByteArray &bytes);
    // The same, through a decoder that keeps a large text repeated by the calls (each handler set
    // here has one).
    static std::optional<MethodCall> decodeCall(const QByteArray &bytes, MessageDecoder &decoder);

private:
    QString m_name;
    QPointer<BinaryMessenger> m_messenger;
    QString m_target;
};
