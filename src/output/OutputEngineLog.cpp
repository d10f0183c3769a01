/*
 * Joins message, error and stack trace with line breaks into one log entry; the exception overload
 * converts to text and calls the other, so an exception whose text is empty logs nothing either.
 */
#include "output/OutputEngineLog.h"

#include "core/CrashCapture.h"
#include "core/Log.h"

void logOutputEngineError(const QString &message, const QString &error, const QString &stackTrace)
{
    if (error.isEmpty())
        return;
    QString text = message + QStringLiteral("\n") + error;
    if (!stackTrace.isEmpty())
        text += QStringLiteral("\n") + stackTrace;
    developerLog(text, outputEngineLogName, 2000);
}

void logOutputEngineError(const QString &message, std::exception_ptr error, const QString &stackTrace)
{
    if (!error)
        return;
    logOutputEngineError(message, exceptionText(error), stackTrace);
}
