/*
 * Turns host calls into the state the output window draws, and window actions into host calls. A
 * call enters through outputViewCallHandler, is routed by method name and updates the frame, mode,
 * flag or locale; listeners hear of it through changed, or for the mode through its own notifier.
 * Deltas build only on an accepted snapshot, so frame or mode data that can't be used leads to a
 * request for a fresh snapshot. Coroutines hold a shared pointer to the store while they wait, so
 * a shared_ptr must own it.
 */
#include "output/PrompterOutputStore.h"

#include "core/AsyncSupport.h"
#include "core/ChannelCall.h"
#include "core/CrashCapture.h"
#include "core/Log.h"
#include "core/StateError.h"
#include "output/OutputEngineLog.h"
#include "output/OutputFramePumpWatchdog.h"
#include "output/OutputSnapshotDecoder.h"
#include "output/OutputStatusDecoding.h"
#include "output/PrompterOutputMainChannel.h"

#include <QDateTime>
#include <stdexcept>

namespace {
// Millisecond time scaled to microseconds, so calls within one millisecond give the same seed; the
// counter that sendOutputCommand appends keeps the ids apart.
QString defaultIdSeed(qint64)
{
    return QString::number(QDateTime::currentMSecsSinceEpoch() * 1000);
}

std::optional<QString> nonEmptyString(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

bool isMap(const QVariant &value)
{
    return value.typeId() == QMetaType::QVariantMap;
}

QVariantMap offsetArguments(const QPointF &offset)
{
    return {{QStringLiteral("dx"), offset.x()}, {QStringLiteral("dy"), offset.y()}};
}
} // namespace

PrompterOutputStore::PrompterOutputStore(Invoke invoke, UiEngine *engine, IdSeed idSeed)
    : m_invoke(std::move(invoke)), m_engine(engine), m_idSeed(idSeed ? std::move(idSeed) : IdSeed(defaultIdSeed))
{
}

// Defined here, where OutputFramePumpWatchdog is complete: the header only forward-declares it,
// and the unique_ptr's deleter needs the full type.
PrompterOutputStore::~PrompterOutputStore() = default;

OutputFramePumpWatchdog &PrompterOutputStore::watchdog()
{
    if (!m_watchdog)
        m_watchdog = std::make_unique<OutputFramePumpWatchdog>(*this);
    return *m_watchdog;
}

QFuture<QVariant> PrompterOutputStore::handleOutputViewCall(const MethodCall &call)
{
    if (m_disposed)
        return readyFuture(QVariant());
    // Every reading position comes this way: its line is not even built when no one logs it.
    if (debugLinesWanted())
        logDebug(QStringLiteral("output store handleHostCall: ") + call.method);
    const QString &method = call.method;
    if (method == QLatin1String("snapshot"))
        return handleSnapshot(call.arguments);
    if (method == QLatin1String("delta"))
        return handleDelta(call.arguments);
    if (method == QLatin1String("mode"))
        return handleMode(call.arguments);
    if (method == QLatin1String("status"))
        return readyFuture(handleStatus(call.arguments));
    if (method == QLatin1String("locale")) {
        try {
            return readyFuture(handleLocale(call.arguments));
        } catch (...) {
            return failedFuture<QVariant>(std::current_exception());
        }
    }
    if (method == QLatin1String("ping"))
        return readyFuture(QVariant(true));
    return failedFuture<QVariant>(std::make_exception_ptr(
        OutputMethodNotImplemented(QStringLiteral("Unsupported prompter output method: ") + method)));
}

QFuture<QVariant> PrompterOutputStore::handleSnapshot(QVariant arguments)
{
    // Keeps the store alive across the wait for the snapshot request.
    auto self = shared_from_this();
    std::optional<PrompterOutputSnapshot> decoded;
    try {
        decoded = decodeOutputSnapshot(arguments);
    } catch (const PrompterOutputResyncRequired &) {
    }
    if (!decoded) {
        // Unusable data is answered with null once the request has ended. The request's result is
        // not read here: a snapshot enters only through the snapshot call.
        const auto pending = ignoringErrors(requestOutputSnapshot());
        co_await pending;
        co_return QVariant();
    }
    const PrompterOutputSnapshot &snapshot = *decoded;
    if (m_disposed)
        co_return QVariant();
    // Within one session the sequence must grow: with 7 held, 7 and 5 are dropped and 8 is taken.
    // Another session is taken whatever its sequence.
    if (m_frame && m_frame->sessionId == snapshot.sessionId && m_frame->sequence >= snapshot.sequence)
        co_return QVariant();
    if (!m_frame) {
        logDebug(QStringLiteral("FIRST SNAPSHOT ARRIVED seq=") + QString::number(snapshot.sequence) +
                 QStringLiteral(" session=") + snapshot.sessionId);
    }
    PrompterOutputFrameState next(snapshot);
    // A new reading position comes with the same script: keeping the accepted text lets what reads
    // the frame see it unchanged at a glance instead of comparing or hashing it again.
    if (m_frame && next.text == m_frame->text)
        next.text = m_frame->text;
    setFrame(next, true);
    co_return QVariant();
}

QFuture<QVariant> PrompterOutputStore::handleDelta(QVariant arguments)
{
    auto self = shared_from_this();
    std::optional<PrompterOutputDelta> delta;
    try {
        delta = decodeOutputDelta(arguments);
    } catch (const PrompterOutputResyncRequired &) {
    }
    // With sequence 7 held, delta 8 follows directly, while 9 gives 7 + 1 < 9: a delta was missed
    // and the frame can't be built from this one. An old or repeated delta passes this test and is
    // left to applyOutputDelta.
    if (!delta || !m_frame || m_frame->sequence + 1 < delta->sequence) {
        const auto pending = ignoringErrors(requestOutputSnapshot());
        co_await pending;
        co_return QVariant();
    }
    std::optional<PrompterOutputFrameState> next;
    // A delta that does not fit is reported by exception. The held frame is not replaced before
    // setFrame, so it stays on display until a new snapshot comes.
    try {
        next = applyOutputDelta(*m_frame, *delta);
    } catch (const PrompterOutputResyncRequired &) {
    }
    if (!next) {
        const auto pending2 = ignoringErrors(requestOutputSnapshot());
        co_await pending2;
        co_return QVariant();
    }
    if (!m_disposed && !(*next == *m_frame))
        setFrame(*next, false);
    co_return QVariant();
}

QFuture<QVariant> PrompterOutputStore::handleMode(QVariant arguments)
{
    auto self = shared_from_this();
    std::optional<PrompterOutputMode> mode;
    if (isMap(arguments))
        mode = parseOutputMode(arguments.toMap().value(QStringLiteral("mode")));
    if (!mode) {
        const auto pending = ignoringErrors(requestOutputSnapshot());
        co_await pending;
        co_return QVariant();
    }
    if (!m_disposed)
        m_mode.setValue(*mode);
    co_return QVariant();
}

QVariant PrompterOutputStore::handleStatus(const QVariant &arguments)
{
    if (!isMap(arguments))
        return QVariant();
    // Any other reason, or none, clears the flag, so a map without a reason serves as the
    // all-clear. Arguments that are no map leave it alone.
    const bool unresponsive =
        arguments.toMap().value(QStringLiteral("reason")) == QVariant(QStringLiteral("outputUnresponsive"));
    if (unresponsive != m_unresponsive) {
        m_unresponsive = unresponsive;
        emit changed();
    }
    return QVariant();
}

QVariant PrompterOutputStore::handleLocale(const QVariant &arguments)
{
    if (!isMap(arguments))
        throw PrompterOutputResyncRequired(QStringLiteral("Expected map arguments"));
    const QVariant value = arguments.toMap().value(QStringLiteral("locale"));
    PrompterOutputLocaleState next{true, std::nullopt};
    if (!value.isNull() && value.isValid()) {
        if (!isMap(value))
            throw PrompterOutputResyncRequired(QStringLiteral("Expected map arguments"));
        const QVariantMap map = value.toMap();
        const QVariant language = map.value(QStringLiteral("languageCode"));
        // A missing or blank language is ignored and the earlier locale stays, whereas a locale
        // value that is no map fails the call.
        if (language.typeId() != QMetaType::QString || language.toString().trimmed().isEmpty())
            return QVariant();
        next.locale =
            OutputLocaleCodes{language.toString().trimmed(), nonEmptyString(map.value(QStringLiteral("scriptCode"))),
                              nonEmptyString(map.value(QStringLiteral("countryCode")))};
    }
    if (!(next == m_locale.value())) {
        m_locale.setValue(next);
        emit changed();
    }
    return QVariant();
}

void PrompterOutputStore::setFrame(const PrompterOutputFrameState &frame, bool newLists)
{
    // The state is complete before changed goes out, so a listener reads the new frame together
    // with its lists identity.
    m_frame = frame;
    if (newLists)
        ++m_listsIdentity;
    emit changed();
}

QFuture<void> PrompterOutputStore::invokeVoid(QString method, QVariant arguments)
{
    auto self = shared_from_this();
    const auto pending = m_invoke(method, arguments);
    co_await pending;
}

// Sends ready until it has succeeded once. Calls made during a pending attempt share its future; a
// failed attempt leaves the store unstarted, so a later call sends ready again.
QFuture<void> PrompterOutputStore::startOutputHandshake()
{
    if (m_disposed || m_started)
        return readyFuture();
    if (m_readyInFlight)
        return *m_readyInFlight;
    logDebug(QStringLiteral("store.start: sending ready (isStarted=false)"));
    // The lambda captures nothing and gets the store as a parameter: the lambda object is gone
    // when this method returns, but parameters live on in the coroutine.
    auto run = [](std::shared_ptr<PrompterOutputStore> self) -> QFuture<void> {
        std::exception_ptr failure;
        try {
            const auto pending = self->m_invoke(QStringLiteral("ready"), QVariant());
            co_await pending;
        } catch (...) {
            // Kept instead of rethrown at once, so that the in-flight future is cleared first;
            // otherwise later calls would go on getting the failed one.
            failure = std::current_exception();
        }
        if (!self->m_disposed) {
            self->m_readyInFlight.reset();
            if (!failure)
                self->m_started = true;
        }
        if (failure) {
            logOutputEngineError(QStringLiteral("store.start: ready failed"), failure, currentStackTrace());
            std::rethrow_exception(failure);
        }
    };
    QFuture<void> future = run(shared_from_this());
    // When ready finishes at once, run has already cleared m_readyInFlight. Storing the finished
    // future now would leave it there, and after a failure no retry would be sent.
    if (!future.isFinished())
        m_readyInFlight = future;
    return future;
}

QFuture<void> PrompterOutputStore::requestOutputSnapshot()
{
    if (m_disposed)
        return readyFuture();
    return invokeVoid(QStringLiteral("requestSnapshot"));
}

QFuture<void> PrompterOutputStore::sendOutputCommand(const QString &name, std::optional<qint64> charIndex)
{
    // Arguments are checked before the disposed test, so a wrong name or index fails even on a
    // disposed store.
    if (!prompterOutputCommandNames().contains(name))
        return failedFuture(std::make_exception_ptr(
            OutputArgumentError(QStringLiteral("name"), QStringLiteral("Unsupported output command"))));
    if (charIndex && *charIndex < 0)
        return failedFuture(std::make_exception_ptr(
            OutputArgumentError(QStringLiteral("charIndex"), QStringLiteral("Must be non-negative"))));
    if (m_disposed)
        return readyFuture();
    // Counted before the seed is asked for, so the first command has number 1; the seed "abc" with
    // counter 3 gives the id "abc-3". A refused empty seed still uses up its number.
    ++m_commandCounter;
    const QString seed = m_idSeed(m_commandCounter).trimmed();
    if (seed.isEmpty())
        return failedFuture(
            std::make_exception_ptr(StateError(QStringLiteral("Output command id factory returned an empty seed"))));
    QVariantMap map{{QStringLiteral("id"), seed + QLatin1Char('-') + QString::number(m_commandCounter)},
                    {QStringLiteral("name"), name}};
    if (charIndex)
        map.insert(QStringLiteral("charIndex"), *charIndex);
    return invokeVoid(QStringLiteral("command"), map);
}

QFuture<void> PrompterOutputStore::sendMoveFloatingBy(const QPointF &offset)
{
    // A QPointF is null only when both parts are 0: (0, 0) sends nothing, (0, 3) is sent.
    if (m_disposed || offset.isNull())
        return readyFuture();
    return invokeVoid(QStringLiteral("moveFloatingBy"), offsetArguments(offset));
}

QFuture<void> PrompterOutputStore::sendResizeFloatingBy(const QPointF &offset)
{
    if (m_disposed || offset.isNull())
        return readyFuture();
    return invokeVoid(QStringLiteral("resizeFloatingBy"), offsetArguments(offset));
}

QFuture<void> PrompterOutputStore::sendStartWindowDrag()
{
    if (m_disposed)
        return readyFuture();
    return invokeVoid(QStringLiteral("startWindowDrag"));
}

QFuture<std::optional<bool>> PrompterOutputStore::queryPrimaryMouseButton()
{
    if (m_disposed)
        co_return std::nullopt;
    auto self = shared_from_this();
    const auto pending = m_invoke(QStringLiteral("isPrimaryMouseButtonDown"), QVariantMap());
    const QVariant reply = co_await pending;
    // A reply that is no boolean means unknown, not released; a failed host call fails the future
    // instead.
    if (reply.typeId() == QMetaType::Bool)
        co_return reply.toBool();
    co_return std::nullopt;
}

void PrompterOutputStore::disposeOutputStore()
{
    if (m_disposed)
        return;
    // Set before the notifiers are disposed, since handlers that resume later test it before they
    // write state.
    m_disposed = true;
    m_mode.dispose();
    m_locale.dispose();
    // Drops every receiver connected to this store's signals, so no changed reaches them after
    // disposal.
    disconnect(this, nullptr, nullptr, nullptr);
}

MethodCallHandler outputViewCallHandler(std::weak_ptr<PrompterOutputStore> weakStore)
{
    // The handler holds only a weak pointer, so an installed handler does not keep the store
    // alive. Once the store is gone, calls get an empty success.
    return [weakStore](const MethodCall &call, MethodResultCallback respond) {
        auto store = weakStore.lock();
        if (!store)
            return respond(MethodResult::success());
        QFuture<QVariant> future;
        try {
            future = store->handleOutputViewCall(call);
        } catch (...) {
            future = failedFuture<QVariant>(std::current_exception());
        }
        // A failure held by the future surfaces inside this try and is sorted by type. The first
        // matching catch wins, so the not-implemented case stays ahead of the general ones.
        auto finish = [respond](QFuture<QVariant> done) {
            try {
                async_detail::checkFinished(done);
                respond(MethodResult::success(done.result()));
            } catch (const OutputMethodNotImplemented &) {
                respond(MethodResult::notImplemented());
            } catch (const std::exception &error) {
                respond(MethodResult::error(QStringLiteral("error"), QString::fromUtf8(error.what())));
            } catch (...) {
                respond(MethodResult::error(QStringLiteral("error"), QStringLiteral("unknown error")));
            }
        };
        if (future.isFinished())
            finish(future);
        else
            whenFinished(future, finish);
    };
}
