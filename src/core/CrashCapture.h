#pragma once
// Crash capture: every error that escapes the app's own handling becomes one block in the log
// (an error-level line tagged "CrashHandler"), except transient network failures, which are
// dropped. Capture never stops the app (short of qFatal and std::terminate, which end it anyway)
// and never shows anything to the user.
//
// Kinds: "FrameworkError" for errors Qt reports (qCritical, qFatal) and exceptions thrown while
// painting, laying out or handling input; "PlatformError" for exceptions escaping asynchronous
// code (queued slots, timers, channel and worker handlers, std::terminate).
//
// main(): construct CrashCapturingApplication (core/ui/CrashCapturingApplication.h) instead of
// QApplication, install the network filter (isNetworkError) and call installCrashHandlers().
#include <QDateTime>
#include <QString>
#include <exception>
#include <functional>

class QEvent;

inline const QString kFrameworkErrorKind = QStringLiteral("FrameworkError");
inline const QString kPlatformErrorKind = QStringLiteral("PlatformError");

// "yyyy-MM-dd HH:mm:ss.mmm", with three more digits when microsWithinMillisecond is not zero.
QString formatCrashTime(const QDateTime &time, int microsWithinMillisecond = 0);
// The block, each line ending in a line feed.
QString formatCrashBlock(const QString &kind, const QString &error, const QString &stack, const QDateTime &time,
                         const QString &platform);
// Operating-system name and version text for the block's platform line.
QString crashPlatformText();

// Writes the crash block (time from appClock()) unless the network filter matches the error.
// Safe from any thread.
void reportCrash(const QString &error, const QString &stack, const QString &kind);
// The text of an exception: what() for std::exception, a fixed text otherwise.
QString exceptionText(std::exception_ptr error);
// For threads other than the UI thread: reports an exception that escaped a task or handler,
// as a PlatformError whose error text is "<where>: <exception text>".
void reportEscapedException(std::exception_ptr error, const QString &where);
// Runs work, reporting (not rethrowing) anything it throws. Returns whether it completed.
bool runReportingErrors(const std::function<void()> &work, const QString &where,
                        const QString &kind = kPlatformErrorKind);

// The transient-network-error test; the app installs isNetworkError. Must be thread-safe.
void setCrashNetworkErrorFilter(std::function<bool(const QString &errorText)> isNetworkError);
// The "default error presenter" for framework errors (its console report). Debug builds print to stderr.
void setFrameworkErrorPresenter(std::function<void(const QString &errorText)> presenter);

// Symbolised stack of the calling thread, one frame per line.
QString currentStackTrace(int skipFrames = 0);

// Installs the Qt message handler (qCritical and qFatal become FrameworkError blocks) and the
// std::terminate handler. Calling it again changes nothing.
void installCrashHandlers();

// The guarded delivery of an event (the application's notify()): runs deliver, reports an escaped
// exception once (kind chosen by the event type) and answers false so the event loop carries on.
bool deliverEventReportingErrors(QEvent *event, const std::function<bool()> &deliver);
// FrameworkError for painting, layout and input events; PlatformError for queued calls, timers,
// sockets, deferred deletes and the app's own events.
QString crashKindForEvent(const QEvent *event);
