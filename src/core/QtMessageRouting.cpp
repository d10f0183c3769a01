#include "core/QtMessageRouting.h"

#include "core/Log.h"

#include <QtGlobal>
#include <cstdio>
#include <cstring>

namespace {
void routeQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // A message raised while one is logged is dropped rather than logged without end.
    thread_local bool routing = false;
    if (routing)
        return;
    routing = true;
    const bool defaultCategory = !context.category || std::strcmp(context.category, "default") == 0;
    const QString tag = defaultCategory ? QStringLiteral("Qt") : QString::fromUtf8(context.category);
    switch (type) {
    case QtDebugMsg:
    case QtInfoMsg:
        logDebug(message, tag);
        break;
    case QtWarningMsg:
        logWarning(message, tag);
        break;
    case QtCriticalMsg:
        logError(message, tag);
        break;
    case QtFatalMsg:
        // Qt aborts once this returns: the person who started the program learns why.
        std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, message).toLocal8Bit().constData());
        break;
    }
    routing = false;
}
} // namespace

void routeQtMessagesThroughLog()
{
    if (!qEnvironmentVariableIsSet("QT_LOGGING_RULES"))
        qInstallMessageHandler(routeQtMessage);
}
