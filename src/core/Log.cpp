/*
 * Carries log text along three separate paths. debugLogSink prints bare lines to stderr. logDebug,
 * logWarning and logError format a line and hand it to the one AppLogger, which offers it to its
 * listeners and then may print it. developerLog numbers a line, sends it to a Qt logging category
 * made on first use of its name, and then calls its own listeners. Both listener lists are copied
 * under a mutex and called after it is released.
 */
#include "core/Log.h"

#include "core/Clock.h"
#include "core/LoggingBuild.h"

#include <QLoggingCategory>
#include <atomic>
#include <cstdio>
#include <memory>

namespace {
// Read with relaxed order: the flag guards no other data, so a thread may notice a change slightly
// late.
std::atomic<bool> logPrinting{true};
std::atomic<bool> debugLinesRecorded{false};
} // namespace

void setLogPrintingEnabled(bool enabled)
{
    logPrinting.store(enabled, std::memory_order_relaxed);
}

bool setDebugLinesRecorded(bool recorded)
{
    // Reads and sets in one step, so a caller can put back exactly the state it replaced.
    return debugLinesRecorded.exchange(recorded);
}

bool debugLinesWanted()
{
    return loggingBuild || debugLinesRecorded.load(std::memory_order_relaxed);
}

// These lines bypass AppLogger, so its listeners do not see them and no time is added.
std::function<void(const QString &)> debugLogSink = [](const QString &message) {
    if constexpr (loggingBuild) {
        if (logPrinting.load(std::memory_order_relaxed))
            std::fprintf(stderr, "%s\n", message.toUtf8().constData());
    }
};

QString formatLogTime(const QTime &time)
{
    // Zero padding keeps the width fixed: 9 h, 5 min, 7 s, 42 ms gives "09:05:07.042".
    return QStringLiteral("%1:%2:%3.%4")
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.second(), 2, 10, QLatin1Char('0'))
        .arg(time.msec(), 3, 10, QLatin1Char('0'));
}

QString formatLogLine(const QString &message, const std::optional<QString> &tag)
{
    QString line = QLatin1Char('[') + formatLogTime(appClock().now().time()) + QStringLiteral("] ");
    if (tag)
        line += QLatin1Char('[') + *tag + QStringLiteral("] ");
    return line + message;
}

void AppLogger::log(LogLevel level, const QString &message, const std::optional<QString> &error)
{
    // With the minimum at debug, only trace events are dropped.
    if (level < minimumLevel())
        return;
    LogEvent event{level, message, appClock().now(), error};
    // Calling a copy lets a listener log, or add and remove listeners, without deadlocking on the
    // mutex. A listener removed while an event is being delivered can still receive that event.
    std::map<int, Listener> listeners;
    {
        QMutexLocker lock(&m_mutex);
        listeners = m_listeners;
    }
    for (const auto &[id, listener] : listeners)
        listener(event);
    // The printing switch is tested after the listeners have run, so it does not affect them.
    if (!loggingBuild || !logPrinting.load(std::memory_order_relaxed))
        return;
    // One write per event, so lines of different threads do not interleave.
    QString text = message + QLatin1Char('\n');
    // The error text gets its own line unless the message already includes it; listeners receive
    // it in the event either way.
    if (error && !message.contains(*error))
        text += QStringLiteral("  error: ") + *error + QLatin1Char('\n');
    const QByteArray line = text.toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
}

int AppLogger::addListener(Listener listener)
{
    QMutexLocker lock(&m_mutex);
    // Ids are not reused, so removing with an old id cannot drop a newer listener.
    const int id = m_nextId++;
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void AppLogger::removeListener(int id)
{
    QMutexLocker lock(&m_mutex);
    m_listeners.erase(id);
}

AppLogger &appLogger()
{
    static AppLogger logger;
    return logger;
}

void logDebug(const QString &message, const std::optional<QString> &tag)
{
    // The build users run neither formats nor records a debug line, unless a test listens for it.
    if (debugLinesWanted())
        appLogger().log(LogLevel::debug, formatLogLine(message, tag));
}

void logWarning(const QString &message, const std::optional<QString> &tag)
{
    appLogger().log(LogLevel::warning, formatLogLine(message, tag));
}

void logError(const QString &message, const std::optional<QString> &tag, const QString &error)
{
    // An empty error text becomes no error, which keeps a blank "error:" line out of the output.
    appLogger().log(LogLevel::error, formatLogLine(message, tag),
                    error.isEmpty() ? std::nullopt : std::optional<QString>(error));
}

namespace {
struct DeveloperLogState {
    QMutex mutex;
    qint64 nextSequence = 1;
    // QLoggingCategory keeps the name pointer: the names live here for the process.
    std::map<QString, std::pair<QByteArray, std::unique_ptr<QLoggingCategory>>> categories;
    std::map<int, std::function<void(const DeveloperLogLine &)>> listeners;
    int nextListenerId = 1;
};

// Created on first use, so code running during static initialisation can log too.
DeveloperLogState &developerLogState()
{
    static DeveloperLogState state;
    return state;
}
} // namespace

void developerLog(const QString &message, const QString &name, int level)
{
    DeveloperLogState &state = developerLogState();
    // The time is taken before the lock and the number under it, so with several threads a higher
    // number can carry a slightly earlier time.
    DeveloperLogLine line{0, appClock().now(), name, level, message};
    QLoggingCategory *category = nullptr;
    std::map<int, std::function<void(const DeveloperLogLine &)>> listeners;
    {
        QMutexLocker lock(&state.mutex);
        line.sequence = state.nextSequence++;
        auto &entry = state.categories[name];
        // The name's bytes are stored before the category that points at them. Map entries do not
        // move when others are added, and none is erased, so the category pointer stays valid
        // after the lock is released.
        if (!entry.second) {
            entry.first = name.toUtf8();
            // Quiet in the build users run unless QT_LOGGING_RULES turns the name on.
            entry.second =
                std::make_unique<QLoggingCategory>(entry.first.constData(), loggingBuild ? QtDebugMsg : QtFatalMsg);
        }
        category = entry.second.get();
        listeners = state.listeners;
    }
    // Time and message go in through one arg() call, so a "%1" or "%2" inside the message is left
    // as it is.
    const QString text = QStringLiteral("#%1 [%2] %3").arg(line.sequence).arg(formatLogTime(line.time.time()), message);
    // Tested from the top down: 2000 is critical, 1999 and 900 are warnings, 899 is info.
    if (level >= 2000)
        qCCritical(*category).noquote() << text;
    else if (level >= 900)
        qCWarning(*category).noquote() << text;
    else
        qCInfo(*category).noquote() << text;
    // Listeners get the line even when its category is switched off.
    for (const auto &[id, listener] : listeners)
        listener(line);
}

int addDeveloperLogListener(std::function<void(const DeveloperLogLine &line)> listener)
{
    DeveloperLogState &state = developerLogState();
    QMutexLocker lock(&state.mutex);
    const int id = state.nextListenerId++;
    state.listeners.emplace(id, std::move(listener));
    return id;
}

void removeDeveloperLogListener(int id)
{
    DeveloperLogState &state = developerLogState();
    QMutexLocker lock(&state.mutex);
    state.listeners.erase(id);
}
