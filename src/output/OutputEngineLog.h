#pragma once
// The output engine's error log: the log name "Oratelle.OutputEngine" at level 2000 (critical),
// each entry with its message, the error and the stack where known.
#include <QString>
#include <exception>

inline const QString outputEngineLogName = QStringLiteral("Oratelle.OutputEngine");

// Does nothing without an error.
void logOutputEngineError(const QString &message, const QString &error, const QString &stackTrace = QString());
void logOutputEngineError(const QString &message, std::exception_ptr error, const QString &stackTrace = QString());
