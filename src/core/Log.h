#pragma once
// The logging facade: one line shape "[HH:MM:SS.mmm] [Tag] message" for the whole app.
#include <QString>
#include <QTime>
#include <functional>
#include <optional>

QString formatLogTime(const QTime &time);
QString formatLogLine(const QString &message, const std::optional<QString> &tag = std::nullopt);

void logDebug(const QString &message, const std::optional<QString> &tag = std::nullopt);
void logWarning(const QString &message, const std::optional<QString> &tag = std::nullopt);
void logError(const QString &message, const std::optional<QString> &tag = std::nullopt,
              const QString &error = QString());

// Untagged progress lines; main() replaces it with a no-op before anything runs.
extern std::function<void(const QString &message)> debugLogSink;
