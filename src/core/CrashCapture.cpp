/*
 * Turns escaped exceptions, critical Qt messages and std::terminate into text blocks in the error
 * log. The entry points gather an error text, a stack and a kind, and meet in reportCrash(), which
 * drops errors the network filter matches and stamps the rest with appClock(). Framework errors
 * thrown by guarded work also go to a presenter first. The filter and presenter are shared by all
 * threads under one mutex, and the handlers that were installed before are kept and still called.
 */
#include "core/CrashCapture.h"

#include "core/Clock.h"
#include "core/Log.h"
#include "core/LoggingBuild.h"

#include <QEvent>
#include <QMutex>
#include <QStringList>
#include <QSysInfo>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <execinfo.h>
#include <memory>

namespace {
// Guards the two replaceable hooks and the one-time installation below.
QMutex hooksMutex;
std::function<bool(const QString &)> networkFilter;
std::function<void(const QString &)> frameworkPresenter;
QtMessageHandler previousMessageHandler = nullptr;
std::terminate_handler previousTerminate = nullptr;
bool installed = false;

bool isFilteredNetworkError(const QString &error)
{
    // The filter is copied under the lock and called after it is released. QMutex is not
    // recursive, so a filter that led back here, for instance by logging a critical message, would
    // otherwise deadlock.
    std::function<bool(const QString &)> filter;
    {
        QMutexLocker lock(&hooksMutex);
        filter = networkFilter;
    }
    return filter && filter(error);
}

void presentFrameworkError(const QString &error)
{
    std::function<void(const QString &)> presenter;
    {
        QMutexLocker lock(&hooksMutex);
        presenter = frameworkPresenter;
    }
    if (presenter) {
        presenter(error);
        return;
    }
    // Without a presenter, the console report is compiled in for logging builds only.
    if constexpr (loggingBuild)
        std::fprintf(stderr, "Exception caught by the event loop: %s\n", error.toUtf8().constData());
}

// A framework error: the default console report, then the block; both skipped for network errors.
void handleFrameworkError(const QString &error, const QString &stack)
{
    // reportCrash() filters too, but the test is needed here as well to keep network errors from
    // the presenter.
    if (isFilteredNetworkError(error))
        return;
    presentFrameworkError(error);
    reportCrash(error, stack, kFrameworkErrorKind);
}

// Set while this thread is reporting a message. A critical message raised by the reporting itself
// then goes straight to the previous handler instead of recursing; other threads are still
// captured.
thread_local bool insideMessageHandler = false;

void crashMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if ((type == QtCriticalMsg || type == QtFatalMsg) && !insideMessageHandler) {
        insideMessageHandler = true;
        if (!isFilteredNetworkError(message)) {
            // The previous handler runs first, so the usual output appears even if writing the
            // block fails. A filtered message reaches neither.
            if (previousMessageHandler)
                previousMessageHandler(type, context, message);
            reportCrash(message, currentStackTrace(1), kFrameworkErrorKind);
        }
        insideMessageHandler = false;
        return; // Qt aborts after a fatal message by itself.
    }
    if (previousMessageHandler)
        previousMessageHandler(type, context, message);
}

void crashTerminateHandler()
{
    // Only the first entry reports. If reporting itself ends in std::terminate, or a second thread
    // arrives, that entry skips to the previous handler and abort.
    static std::atomic<bool> entered{false};
    if (!entered.exchange(true)) {
        // Null when std::terminate was called with no exception in flight, hence the fixed text.
        const std::exception_ptr error = std::current_exception();
        reportCrash(error ? exceptionText(error) : QStringLiteral("std::terminate called"), currentStackTrace(1),
                    kPlatformErrorKind);
    }
    if (previousTerminate)
        previousTerminate();
    // A terminate handler must not return, and the previous one might.
    std::abort();
}

QString demangledFrame(const char *symbol)
{
    // Frames look like "lib.so(_ZN3Foo3barEv+0x1c) [0x7f...]".
    QString text = QString::fromLocal8Bit(symbol);
    const char *open = std::strchr(symbol, '(');
    const char *plus = open ? std::strchr(open, '+') : nullptr;
    // A frame without a symbol name, such as "app(+0x1c) [0x7f]", has the plus right after the
    // bracket and is returned unchanged.
    if (!open || !plus || plus == open + 1)
        return text;
    // The mangled name lies between the bracket and the plus: "lib.so(_ZN3Foo3barEv+0x1c)" gives
    // "_ZN3Foo3barEv", and the result reads "lib.so(Foo::bar()+0x1c)".
    const std::string mangled(open + 1, plus);
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> demangled(abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status),
                                                      std::free);
    // Plain C names such as "main" are not mangled and fail here, so the raw frame is kept.
    if (status != 0 || !demangled)
        return text;
    return QString::fromLocal8Bit(symbol, int(open - symbol)) + QLatin1Char('(') + QString::fromUtf8(demangled.get()) +
           QString::fromLocal8Bit(plus);
}
} // namespace

QString formatCrashTime(const QDateTime &time, int microsWithinMillisecond)
{
    QString text = time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    // Padding keeps the digits in place: 45 microseconds after ".123" gives ".123045".
    if (microsWithinMillisecond > 0)
        text += QStringLiteral("%1").arg(microsWithinMillisecond % 1000, 3, 10, QLatin1Char('0'));
    return text;
}

QString formatCrashBlock(const QString &kind, const QString &error, const QString &stack, const QDateTime &time,
                         const QString &platform)
{
    QString block;
    block += QStringLiteral("=== ") + kind + QStringLiteral(" 捕获 ===\n");
    block += QStringLiteral("时间: ") + formatCrashTime(time) + QLatin1Char('\n');
    block += QStringLiteral("平台: ") + platform + QLatin1Char('\n');
    block += QStringLiteral("错误: ") + error + QLatin1Char('\n');
    block += QStringLiteral("堆栈: ") + stack + QLatin1Char('\n');
    block += QStringLiteral("==================\n");
    return block;
}

QString crashPlatformText()
{
    return QStringLiteral("linux ") + QSysInfo::prettyProductName();
}

void reportCrash(const QString &error, const QString &stack, const QString &kind)
{
    if (isFilteredNetworkError(error))
        return;
    logError(formatCrashBlock(kind, error, stack, appClock().now(), crashPlatformText()),
             QStringLiteral("CrashHandler"), error);
}

QString exceptionText(std::exception_ptr error)
{
    if (!error)
        return QStringLiteral("no exception");
    // Rethrowing is the standard way to look inside an exception_ptr. The catch order matters, as
    // the catch-all must come last.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &exception) {
        return QString::fromUtf8(exception.what());
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}

void reportEscapedException(std::exception_ptr error, const QString &where)
{
    reportCrash(where + QStringLiteral(": ") + exceptionText(error), currentStackTrace(1), kPlatformErrorKind);
}

bool runReportingErrors(const std::function<void()> &work, const QString &where, const QString &kind)
{
    try {
        work();
        return true;
    } catch (abi::__forced_unwind &) {
        // glibc unwinds a cancelled thread with this exception. Swallowing it in the catch-all
        // below would abort the process, so it must pass through.
        throw;
    } catch (...) {
        // The stack taken below is that of this catch block; the frames between it and the throw
        // are already unwound.
        const QString text = where.isEmpty() ? exceptionText(std::current_exception())
                                             : where + QStringLiteral(": ") + exceptionText(std::current_exception());
        if (kind == kFrameworkErrorKind)
            handleFrameworkError(text, currentStackTrace(1));
        else
            reportCrash(text, currentStackTrace(1), kind);
        return false;
    }
}

void setCrashNetworkErrorFilter(std::function<bool(const QString &)> isNetworkError)
{
    QMutexLocker lock(&hooksMutex);
    networkFilter = std::move(isNetworkError);
}

void setFrameworkErrorPresenter(std::function<void(const QString &)> presenter)
{
    QMutexLocker lock(&hooksMutex);
    frameworkPresenter = std::move(presenter);
}

QString currentStackTrace(int skipFrames)
{
    // Deeper stacks are cut off after 64 frames.
    void *frames[64];
    const int count = backtrace(frames, 64);
    // backtrace_symbols() returns a single allocation holding the array and its strings, so one
    // free releases both. It gives null when memory runs out, and each frame then shows as "?".
    std::unique_ptr<char *, void (*)(void *)> symbols(backtrace_symbols(frames, count), std::free);
    QStringList lines;
    // Frame 0 is this function.
    for (int i = 1 + qMax(0, skipFrames); i < count; ++i)
        lines << QStringLiteral("#%1 ").arg(i - 1 - qMax(0, skipFrames)) +
                     (symbols ? demangledFrame(symbols.get()[i]) : QStringLiteral("?"));
    return lines.join(QLatin1Char('\n'));
}

void installCrashHandlers()
{
    QMutexLocker lock(&hooksMutex);
    // A second installation would record crashMessageHandler as its own predecessor, and passing a
    // message on would then recurse without end.
    if (installed)
        return;
    installed = true;
    previousMessageHandler = qInstallMessageHandler(crashMessageHandler);
    previousTerminate = std::set_terminate(crashTerminateHandler);
}

bool deliverEventReportingErrors(QEvent *event, const std::function<bool()> &deliver)
{
    bool delivered = false;
    // The kind is worked out before deliver runs, so the event is not read again after its
    // delivery. If deliver throws, delivered keeps its false.
    runReportingErrors([&] { delivered = deliver(); }, QString(), crashKindForEvent(event));
    return delivered;
}

QString crashKindForEvent(const QEvent *event)
{
    if (!event)
        return kPlatformErrorKind;
    switch (event->type()) {
    case QEvent::MetaCall:
    case QEvent::Timer:
    case QEvent::SockAct:
    case QEvent::SockClose:
    case QEvent::DeferredDelete:
        return kPlatformErrorKind;
    default:
        // Types from QEvent::User upwards are the application's own events.
        return event->type() >= QEvent::User ? kPlatformErrorKind : kFrameworkErrorKind;
    }
}
