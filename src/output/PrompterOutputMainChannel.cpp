/*
 * Turns the host's method calls on the main output channel into futures whose end becomes the
 * reply. init() binds an endpoint to a messenger through a process-wide registry of weak pointers,
 * so the newest endpoint holds the channel and its creator must keep the shared pointer. Commands
 * are parsed, compared with the running and completed ids, then chained onto m_tail, which makes
 * them run one after another. The shared state has no lock, so it belongs to one thread.
 */
#include "output/PrompterOutputMainChannel.h"

#include "core/ChannelCall.h"

#include <QPointer>

namespace {
using Registry = QHash<BinaryMessenger *, QHash<QString, std::weak_ptr<PrompterOutputMainChannel>>>;

Registry &registry()
{
    // Never destroyed: a static messenger may leave (and dispose its endpoint) after statics are gone.
    static Registry &table = *new Registry;
    return table;
}

// Rethrows the stored exception to sort it by type. The first matching catch wins, so the specific
// types must stay ahead of std::exception, or a broader branch could take them and lose their
// codes.
MethodResult resultOfFailure(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const OutputMethodNotImplemented &) {
        return MethodResult::notImplemented();
    } catch (const OutputCallRefusal &refusal) {
        return MethodResult::error(refusal.code(), refusal.message());
    } catch (const PlatformChannelError &error) {
        return MethodResult::error(error.code(), error.message());
    } catch (const std::exception &error) {
        return MethodResult::error(QStringLiteral("error"), QString::fromStdString(error.what()));
    } catch (...) {
        return MethodResult::error(QStringLiteral("error"), QStringLiteral("unknown error"));
    }
}

// Makes a rejected name readable in the refusal text: a missing name gives null, the number 5
// gives 5, and a map gives empty text because QVariant cannot turn it into a string.
QString commandNameText(const QVariant &name)
{
    if (!name.isValid() || name.typeId() == QMetaType::Nullptr)
        return QStringLiteral("null");
    if (name.typeId() == QMetaType::Bool)
        return name.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return name.toString();
}
} // namespace

PrompterOutputMainChannel::PrompterOutputMainChannel(BinaryMessenger *messenger)
    : m_messenger(messenger), m_channel(prompterOutputMainChannelName, messenger), m_tail(readyFuture())
{
}

PrompterOutputMainChannel::~PrompterOutputMainChannel() = default;

std::shared_ptr<PrompterOutputMainChannel> PrompterOutputMainChannel::init(BinaryMessenger *messenger)
{
    std::shared_ptr<PrompterOutputMainChannel> endpoint(new PrompterOutputMainChannel(messenger));
    // The entry is a weak pointer and does not keep the endpoint alive. An earlier endpoint loses
    // its entry here but is not disposed.
    registry()[messenger][prompterOutputMainChannelName] = endpoint;
    std::weak_ptr<PrompterOutputMainChannel> weak = endpoint;
    endpoint->m_channel.setMethodCallHandler([weak](const MethodCall &call, MethodResultCallback respond) {
        const auto self = weak.lock();
        if (!self)
            return respond(MethodResult::notImplemented());
        // The reply waits for the future, so a command is answered after its run has ended.
        // Success carries null whatever the future holds.
        whenFinished(self->handleOutputHostCall(call), [respond](QFuture<QVariant> finished) {
            if (const auto failure = futureFailure(finished))
                respond(resultOfFailure(failure));
            else
                respond(MethodResult::success(QVariant::fromValue(nullptr)));
        });
    });
    return endpoint;
}

std::shared_ptr<PrompterOutputMainChannel> PrompterOutputMainChannel::registered(BinaryMessenger *messenger)
{
    // value() adds no entry for an unknown messenger, and lock() gives null once the endpoint is
    // gone.
    return registry().value(messenger).value(prompterOutputMainChannelName).lock();
}

PrompterOutputCommand PrompterOutputMainChannel::parseCommand(const QVariant &arguments)
{
    const auto refuse = [](const QString &message) {
        throw OutputCallRefusal(QStringLiteral("invalid_arguments"), message);
    };
    if (arguments.typeId() != QMetaType::QVariantMap)
        refuse(QStringLiteral("Command arguments must be a map."));
    const QVariantMap map = arguments.toMap();
    const QVariant id = map.value(QStringLiteral("id"));
    // Trimming serves the check alone: an id of two spaces is refused, while " a " keeps its
    // spaces and differs from "a".
    if (id.typeId() != QMetaType::QString || id.toString().trimmed().isEmpty())
        refuse(QStringLiteral("Command id must be a non-empty string."));
    const QVariant name = map.value(QStringLiteral("name"));
    if (name.typeId() != QMetaType::QString || !prompterOutputCommandNames().contains(name.toString()))
        refuse(QStringLiteral("Unsupported command name \"%1\". Expected playPause, rewind, fontIncrease, "
                              "fontDecrease, closeOutput, showOutputPicker, chromeAlwaysShow, "
                              "resetFloatingPosition, mirrorToggle, or manualSync.")
                   .arg(commandNameText(name)));
    PrompterOutputCommand command{id.toString(), name.toString(), std::nullopt};
    const QVariant charIndex = map.value(QStringLiteral("charIndex"));
    if (charIndex.isValid() && charIndex.typeId() != QMetaType::Nullptr) {
        // Either integer width is accepted, but a double such as 3.0 or the text "3" is refused.
        const bool integer = charIndex.typeId() == QMetaType::LongLong || charIndex.typeId() == QMetaType::Int;
        if (!integer || charIndex.toLongLong() < 0)
            refuse(QStringLiteral("Command charIndex must be a non-negative int."));
        command.charIndex = charIndex.toLongLong();
    }
    return command;
}

QFuture<QVariant> PrompterOutputMainChannel::handleOutputHostCall(const MethodCall &call)
{
    // parseCommand() throws straight through handleCommand(); catching here turns that into a
    // failed future, so the caller has one path for replies.
    try {
        if (call.method == QLatin1String("command"))
            return handleCommand(call.arguments);
        if (call.method == QLatin1String("status")) {
            if (call.arguments.typeId() != QMetaType::QVariantMap)
                throw SpeechError(QStringLiteral("Expected ") + QStringLiteral("status arguments") +
                                  QStringLiteral(" to be a map"));
            if (m_statusHandler)
                m_statusHandler(call.arguments.toMap());
            return readyFuture(QVariant());
        }
        if (call.method == QLatin1String("requestSnapshot")) {
            // The request travels through the status handler as a one-entry map, which the
            // coordinator tells apart from a real status.
            if (m_statusHandler)
                m_statusHandler({{QStringLiteral("requestSnapshot"), true}});
            return readyFuture(QVariant());
        }
        throw OutputMethodNotImplemented(QStringLiteral("Unsupported prompter output method: ") + call.method);
    } catch (...) {
        return failedFuture<QVariant>(std::current_exception());
    }
}

QFuture<QVariant> PrompterOutputMainChannel::handleCommand(const QVariant &arguments)
{
    const PrompterOutputCommand command = parseCommand(arguments);
    auto self = shared_from_this();
    // A repeat of an id still queued or running shares that run's outcome. Token 0 tells
    // awaitRun() to leave the in-flight entry to the first caller.
    if (const auto it = m_inFlight.constFind(command.id); it != m_inFlight.constEnd())
        return awaitRun(self, QString(), 0, it->future);
    if (m_processedIds.contains(command.id))
        return readyFuture(QVariant());
    // The handler is copied now, so a queued command uses the one that was set when it arrived.
    const QFuture<void> run = runAfter(self, m_tail, m_commandHandler, command);
    // The tail drops the run's error; otherwise one failed command would make the next one's wait
    // throw before its handler ran.
    m_tail = ignoringErrors(run);
    const quint64 token = m_nextToken++;
    if (!run.isFinished())
        m_inFlight.insert(command.id, {run, token});
    return awaitRun(self, command.id, token, run);
}

// Parameters are taken by value because the coroutine can outlive the call: references could
// dangle across co_await, and self keeps the endpoint alive.
QFuture<void> PrompterOutputMainChannel::runAfter(std::shared_ptr<PrompterOutputMainChannel> self,
                                                  QFuture<void> previous, CommandHandler handler,
                                                  PrompterOutputCommand command)
{
    co_await previous; // the tail never fails
    // A command still queued when the endpoint goes away runs nothing.
    if (self->m_disposed)
        co_return;
    if (handler) {
        const auto pending = handler(command);
        // A failed handler throws out here, before the id is remembered, so the same id can run
        // again later.
        co_await pending;
    }
    // The endpoint may have been disposed while the handler ran; its id list was emptied then and
    // must stay empty.
    if (self->m_disposed)
        co_return;
    // The oldest id is at the front: with 128 stored, completing one more drops the first.
    self->m_processedIds.removeAll(command.id);
    self->m_processedIds.append(command.id);
    while (self->m_processedIds.size() > maxProcessedIds)
        self->m_processedIds.removeFirst();
}

QFuture<QVariant> PrompterOutputMainChannel::awaitRun(std::shared_ptr<PrompterOutputMainChannel> self, QString id,
                                                      quint64 token, QFuture<void> run)
{
    // The failure is held back so that the in-flight entry is removed after an error too, and is
    // rethrown afterwards.
    std::exception_ptr failure;
    try {
        co_await run;
    } catch (...) {
        failure = std::current_exception();
    }
    if (token != 0) {
        const auto it = self->m_inFlight.constFind(id);
        // The entry may belong to another run of the same id by now, so the token must match as
        // well.
        if (it != self->m_inFlight.constEnd() && it->token == token)
            self->m_inFlight.remove(id);
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return QVariant();
}

void PrompterOutputMainChannel::dispose()
{
    if (std::exchange(m_disposed, true))
        return;
    m_commandHandler = {};
    m_statusHandler = {};
    m_inFlight.clear();
    m_processedIds.clear();
    Registry &table = registry();
    auto messengerEntry = table.find(m_messenger);
    if (messengerEntry == table.end())
        return;
    const auto registeredEndpoint = messengerEntry->value(prompterOutputMainChannelName).lock();
    // A newer endpoint has taken over: return before touching its entry or the channel's handler.
    if (registeredEndpoint.get() != this)
        return;
    messengerEntry->remove(prompterOutputMainChannelName);
    if (messengerEntry->isEmpty())
        table.erase(messengerEntry);
    m_channel.setMethodCallHandler({});
}

std::shared_ptr<PrompterOutputMainChannel> processPrompterOutputMainChannel(BinaryMessenger *messenger)
{
    // These strong pointers keep each endpoint alive until its messenger is destroyed; the
    // registry alone would not.
    static auto &endpoints = *new QHash<BinaryMessenger *, std::shared_ptr<PrompterOutputMainChannel>>;
    auto &endpoint = endpoints[messenger];
    if (!endpoint) {
        endpoint = PrompterOutputMainChannel::init(messenger);
        // A later messenger may reuse the address: it must get an endpoint of its own.
        QObject::connect(messenger, &QObject::destroyed, [messenger] { endpoints.remove(messenger); });
    }
    return endpoint;
}
