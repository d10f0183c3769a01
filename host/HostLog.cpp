#include "host/HostLog.h"

#include "core/LoggingBuild.h"

// Quiet in the build users run unless QT_LOGGING_RULES turns it on ("Oratelle.Host=true").
Q_LOGGING_CATEGORY(hostLog, "Oratelle.Host", loggingBuild ? QtDebugMsg : QtFatalMsg)
