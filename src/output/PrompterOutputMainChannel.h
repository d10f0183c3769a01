#pragma once
// The main engine's end of the output's main channel: answers the host's status, requestSnapshot
// and command calls. Commands are checked, run one at a time in arrival order, and each id runs
// at most once (the last 128 completed ids are remembered).
#include "core/AsyncSupport.h"
#include "core/MethodChannel.h"
#include "output/PrompterOutputRecords.h"

#include <QHash>
#include <QStringList>
#include <functional>
#include <memory>

// A refusal answered as an error reply with its code.
class OutputCallRefusal : public SpeechError
{
public:
    OutputCallRefusal(const QString &code, const QString &message) : SpeechError(message), m_code(code) {}
    QString code() const { return m_code; }

private:
    QString m_code;
};

// A method this side does not handle: answered with the not-implemented reply.
class OutputMethodNotImplemented : public SpeechError
{
public:
    using SpeechError::SpeechError;
};

class PrompterOutputMainChannel : public std::enable_shared_from_this<PrompterOutputMainChannel>
{
public:
    static constexpr int maxProcessedIds = 128;

    using CommandHandler = std::function<QFuture<void>(const PrompterOutputCommand &command)>;
    using StatusHandler = std::function<void(const QVariantMap &status)>;

    // Builds an endpoint, registers it for the messenger (replacing the one registered before)
    // and makes it the channel's handler.
    static std::shared_ptr<PrompterOutputMainChannel> init(BinaryMessenger *messenger);
    // The endpoint registered for the messenger, if any.
    static std::shared_ptr<PrompterOutputMainChannel> registered(BinaryMessenger *messenger);

    ~PrompterOutputMainChannel();

    const MethodChannel &channel() const { return m_channel; }
    BinaryMessenger *messenger() const { return m_messenger; }

    void setCommandHandler(CommandHandler handler) { m_commandHandler = std::move(handler); }
    void setStatusHandler(StatusHandler handler) { m_statusHandler = std::move(handler); }

    QFuture<QVariant> handleOutputHostCall(const MethodCall &call);
    // Once: clears the handlers and the remembered ids; leaves the registry and the channel's
    // handler only when this endpoint still holds them.
    void dispose();
    bool isDisposed() const { return m_disposed; }

    QStringList processedIds() const { return m_processedIds; }
    int inFlightCount() const { return int(m_inFlight.size()); }

    // Checks a command map; raises OutputCallRefusal with the refusal text.
    static PrompterOutputCommand parseCommand(const QVariant &arguments);

private:
    explicit PrompterOutputMainChannel(BinaryMessenger *messenger);
    QFuture<QVariant> handleCommand(const QVariant &arguments);
    static QFuture<void> runAfter(std::shared_ptr<PrompterOutputMainChannel> self, QFuture<void> previous,
                                  CommandHandler handler, PrompterOutputCommand command);
    static QFuture<QVariant> awaitRun(std::shared_ptr<PrompterOutputMainChannel> self, QString id, quint64 token,
                                      QFuture<void> run);

    struct Run {
        QFuture<void> future;
        quint64 token = 0;
    };

    BinaryMessenger *m_messenger;
    MethodChannel m_channel;
    QStringList m_processedIds;
    QHash<QString, Run> m_inFlight;
    QFuture<void> m_tail;
    quint64 m_nextToken = 1;
    bool m_disposed = false;
    CommandHandler m_commandHandler;
    StatusHandler m_statusHandler;
};

// The process-wide endpoint (no handlers) that settings sync sends through; created when the
// main engine starts so that it never takes the channel from a screen's endpoint.
std::shared_ptr<PrompterOutputMainChannel> processPrompterOutputMainChannel(BinaryMessenger *messenger);
