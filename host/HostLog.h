#pragma once
// The host's lines in the system log (journal or stderr).
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(hostLog)
