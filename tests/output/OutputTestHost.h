#pragma once
// A stand-in for the native host on the output's main channel: records every call the main
// engine sends and answers each method as told (null by default; an error, not-implemented, or
// no answer at all), and calls the main engine's endpoint like the host does.
#include "core/BinaryMessenger.h"
#include "core/MethodChannel.h"
#include "output/PrompterOutputRecords.h"

#include <QHash>
#include <QList>
#include <optional>

class OutputTestHost
{
public:
    explicit OutputTestHost(const QString &mainEndpointName, MessageHub *hub = nullptr)
        : m_messenger(QStringLiteral("output-test-host"), hub ? *hub : MessageHub::instance()),
          m_toMain(prompterOutputMainChannelName, &m_messenger, mainEndpointName)
    {
        MethodChannel(prompterOutputMainChannelName, &m_messenger)
            .setMethodCallHandler([this](const MethodCall &call, MethodResultCallback respond) {
                calls.append(call);
                if (silent.contains(call.method)) {
                    pending.append(respond);
                    return;
                }
                respond(answers.value(call.method, MethodResult::success(QVariant::fromValue(nullptr))));
            });
    }

    // Calls the main engine and keeps the result.
    std::shared_ptr<std::optional<MethodResult>> callMain(const QString &method, const QVariant &arguments = QVariant())
    {
        auto result = std::make_shared<std::optional<MethodResult>>();
        m_toMain.invokeMethod(method, arguments, [result](const MethodResult &r) { *result = r; });
        return result;
    }

    QList<MethodCall> callsOf(const QString &method) const
    {
        QList<MethodCall> found;
        for (const MethodCall &call : calls)
            if (call.method == method)
                found.append(call);
        return found;
    }

    // The map arguments of every call of method so far.
    QList<QVariantMap> argumentsOf(const QString &method) const
    {
        QList<QVariantMap> maps;
        for (const MethodCall &call : callsOf(method))
            maps.append(call.arguments.toMap());
        return maps;
    }

    QList<MethodCall> calls;
    QHash<QString, MethodResult> answers;
    QSet<QString> silent;
    QList<MethodResultCallback> pending;

private:
    BinaryMessenger m_messenger;
    MethodChannel m_toMain;
};
