#include "host/HostLog.h"

Q_LOGGING_CATEGORY(hostLog, "Oratelle.Host")
