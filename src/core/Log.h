#pragma once
// The logging facade: one line shape "[HH:MM:SS.mmm] [Tag] message" for the whole app.
// The build users run prints nothing: logDebug and debugLogSink do nothing, and warning and error
// events only reach appLogger()'s listeners, which the app does not register. A logging build
// (CMake option ORATELLE_LOGGING, core/LoggingBuild.h) writes the lines to stderr.
// Safe to call from any thread.
#include <QDateTime>
#include <QMutex>
#include <QString>
#include <QTime>
#include <functional>
#include <map>
#include <optional>

QString formatLogTime(const QTime &time);
// The line with the current local time of appClock().
QString formatLogLine(const QString &message, const std::optional<QString> &tag = std::nullopt);

void logDebug(const QString &message, const std::optional<QString> &tag = std::nullopt);
void logWarning(const QString &message, const std::optional<QString> &tag = std::nullopt);
void logError(const QString &message, const std::optional<QString> &tag = std::nullopt,
              const QString &error = QString());

// Untagged progress lines; main() replaces it with a no-op before anything runs.
extern std::function<void(const QString &message)> debugLogSink;

// Turns every write of log lines to stderr off (or on again); listeners still get the events.
// For programs that run the app's code in bulk, such as fuzz targets.
void setLogPrintingEnabled(bool enabled);

// While on, logDebug records its lines for appLogger()'s listeners in the build users run too
// (which still prints none). For tests of what the code logs (support/LogCapture.h); nothing in
// the app turns it on. Gives the previous state.
bool setDebugLinesRecorded(bool recorded);
// Whether logDebug records its lines now (a logging build, or a test listening): callers skip
// building costly debug texts otherwise.
bool debugLinesWanted();

enum class LogLevel { trace, debug, info, warning, error, fatal };

struct LogEvent {
    LogLevel level = LogLevel::debug;
    QString message;
    QDateTime time;
    std::optional<QString> error;
};

// The process-wide leveled logger behind the facade (minimum level: debug).
class AppLogger
{
public:
    using Listener = std::function<void(const LogEvent &event)>;

    LogLevel minimumLevel() const { return LogLevel::debug; }
    // Offers the event to the listeners; a logging build also prints its message to stderr.
    // Events below the minimum level are dropped.
    void log(LogLevel level, const QString &message, const std::optional<QString> &error = std::nullopt);

    // Listeners run on the logging thread, outside the logger's lock.
    int addListener(Listener listener);
    void removeListener(int id);

private:
    QMutex m_mutex;
    std::map<int, Listener> m_listeners;
    int m_nextId = 1;
};

AppLogger &appLogger();

// The developer log: named channels with a numeric level (0 by default; 1000 and 2000
// mark problems). Each line goes to the QLoggingCategory called `name` (info below 900,
// warning below 2000, critical from 2000) with a sequence number and the time, and to
// the developer-log listeners. The categories are on in a logging build; in the build users run
// only where QT_LOGGING_RULES turns them on. Safe to call from any thread.
struct DeveloperLogLine {
    qint64 sequence = 0;
    QDateTime time;
    QString name;
    int level = 0;
    QString message;
};
void developerLog(const QString &message, const QString &name, int level = 0);
int addDeveloperLogListener(std::function<void(const DeveloperLogLine &line)> listener);
void removeDeveloperLogListener(int id);
