/*
 * Passes each message on with the stored tag; debug and info both end in logDebug, so their output
 * has the same level.
 */
#include "language/LeveledLogger.h"

#include "core/Log.h"

void LeveledLogger::debug(const QString &message) const
{
    logDebug(message, m_tag);
}

void LeveledLogger::info(const QString &message) const
{
    logDebug(message, m_tag);
}

void LeveledLogger::warning(const QString &message) const
{
    logWarning(message, m_tag);
}

void LeveledLogger::error(const QString &message, const QString &error) const
{
    logError(message, m_tag, error);
}
