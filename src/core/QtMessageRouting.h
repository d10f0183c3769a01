#pragma once
// Qt's own messages (an audio server it cannot reach, window hints a platform ignores) through the
// logging facade (core/Log.h), so the build users run prints none of them either: debug and info
// lines as logDebug, warnings as logWarning, critical ones as logError, tagged with their
// category. A fatal message is still printed, as the program ends with it. When QT_LOGGING_RULES
// is set, someone asked for Qt's messages: Qt prints them as it does by default.
void routeQtMessagesThroughLog();
