#pragma once
// The host's lines in the system log (journal or stderr): a logging build writes them; the build
// users run only when QT_LOGGING_RULES enables "Oratelle.Host".
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(hostLog)
