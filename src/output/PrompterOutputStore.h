#pragma once
// The output engine's end of the view channel: answers the host's calls (snapshot, delta, mode,
// status, locale, ping), keeps what the output window renders (the accepted frame, the mode, the
// locale, the unresponsive flag) and sends what the window says to the host (the ready
// handshake, snapshot requests, commands, window moves, resizes and drags, button queries).
// Everything runs on the output engine's thread. A disposed store answers null and sends nothing.
#include "core/MethodChannel.h"
#include "core/ValueNotifier.h"
#include "output/PrompterOutputLocaleState.h"
#include "output/PrompterOutputRecords.h"

#include <QFuture>
#include <QObject>
#include <QPointF>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class OutputFramePumpWatchdog;

// A refused argument of an output operation: the argument's name and the message.
class OutputArgumentError : public std::invalid_argument
{
public:
    OutputArgumentError(const QString &name, const QString &message)
        : std::invalid_argument(
              (QStringLiteral("Invalid argument (") + name + QStringLiteral("): ") + message).toStdString()),
          m_name(name), m_message(message)
    {
    }
    QString name() const { return m_name; }
    QString message() const { return m_message; }

private:
    QString m_name;
    QString m_message;
};
class UiEngine;

class PrompterOutputStore : public QObject, public std::enable_shared_from_this<PrompterOutputStore>
{
    Q_OBJECT
public:
    using Invoke = std::function<QFuture<QVariant>(const QString &method, const QVariant &arguments)>;
    using IdSeed = std::function<QString(qint64 counter)>;

    // invoke calls a host method (a failed call fails the future); idSeed gives the command ids'
    // seed (by default the time in microseconds since the epoch).
    PrompterOutputStore(Invoke invoke, UiEngine *engine = nullptr, IdSeed idSeed = {});
    ~PrompterOutputStore() override;

    // The channel's method-call handler.
    QFuture<QVariant> handleOutputViewCall(const MethodCall &call);

    QFuture<void> startOutputHandshake();
    QFuture<void> requestOutputSnapshot();
    QFuture<void> sendOutputCommand(const QString &name, std::optional<qint64> charIndex = std::nullopt);
    QFuture<void> sendMoveFloatingBy(const QPointF &offset);
    QFuture<void> sendResizeFloatingBy(const QPointF &offset);
    QFuture<void> sendStartWindowDrag();
    QFuture<std::optional<bool>> queryPrimaryMouseButton();
    void disposeOutputStore();

    ValueNotifier<PrompterOutputMode> &modeNotifier() { return m_mode; }
    ValueNotifier<PrompterOutputLocaleState> &localeNotifier() { return m_locale; }
    const std::optional<PrompterOutputFrameState> &frameState() const { return m_frame; }
    // Changes with every accepted snapshot, never with a delta: the identity of the frame's break
    // and spacing lists.
    quint64 frameListsIdentity() const { return m_listsIdentity; }
    bool isOutputUnresponsive() const { return m_unresponsive; }
    bool isStarted() const { return m_started; }
    bool isDisposed() const { return m_disposed; }
    UiEngine *engine() const { return m_engine; }
    OutputFramePumpWatchdog &watchdog();

signals:
    // The frame, the unresponsive flag or the locale changed.
    void changed();

private:
    QFuture<QVariant> handleSnapshot(QVariant arguments);
    QFuture<QVariant> handleDelta(QVariant arguments);
    QFuture<QVariant> handleMode(QVariant arguments);
    QVariant handleStatus(const QVariant &arguments);
    QVariant handleLocale(const QVariant &arguments);
    QFuture<void> invokeVoid(QString method, QVariant arguments = QVariant());
    void setFrame(const PrompterOutputFrameState &frame, bool newLists);

    Invoke m_invoke;
    UiEngine *m_engine;
    IdSeed m_idSeed;
    ValueNotifier<PrompterOutputMode> m_mode{PrompterOutputMode::closed};
    ValueNotifier<PrompterOutputLocaleState> m_locale;
    std::optional<PrompterOutputFrameState> m_frame;
    quint64 m_listsIdentity = 0;
    bool m_started = false;
    bool m_disposed = false;
    bool m_unresponsive = false;
    std::optional<QFuture<void>> m_readyInFlight;
    qint64 m_commandCounter = 0;
    std::unique_ptr<OutputFramePumpWatchdog> m_watchdog;
};

// The method-call handler of a store on a channel: replies with the handler's value, an error for
// a failure and not-implemented for an unknown method.
MethodCallHandler outputViewCallHandler(std::weak_ptr<PrompterOutputStore> store);
