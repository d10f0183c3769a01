#include "core/Log.h"

#include <cstdio>

std::function<void(const QString &)> debugLogSink = [](const QString &message) {
#ifndef ORATELLE_RELEASE_BUILD
    std::fprintf(stderr, "%s\n", message.toUtf8().constData());
#else
    Q_UNUSED(message);
#endif
};

QString formatLogTime(const QTime &time)
{
    return QStringLiteral("%1:%2:%3.%4")
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.second(), 2, 10, QLatin1Char('0'))
        .arg(time.msec(), 3, 10, QLatin1Char('0'));
}

QString formatLogLine(const QString &message, const std::optional<QString> &tag)
{
    QString line = QLatin1Char('[') + formatLogTime(QTime::currentTime()) + QStringLiteral("] ");
    if (tag)
        line += QLatin1Char('[') + *tag + QStringLiteral("] ");
    return line + message;
}

namespace {
void writeLine(const QString &line)
{
#ifndef ORATELLE_RELEASE_BUILD
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
#else
    Q_UNUSED(line);
#endif
}
} // namespace

void logDebug(const QString &message, const std::optional<QString> &tag)
{
#ifndef ORATELLE_RELEASE_BUILD
    writeLine(formatLogLine(message, tag));
#else
    Q_UNUSED(message);
    Q_UNUSED(tag);
#endif
}

void logWarning(const QString &message, const std::optional<QString> &tag)
{
    writeLine(formatLogLine(message, tag));
}

void logError(const QString &message, const std::optional<QString> &tag, const QString &error)
{
    writeLine(formatLogLine(error.isEmpty() ? message : message + QStringLiteral(" (") + error + QLatin1Char(')'), tag));
}
