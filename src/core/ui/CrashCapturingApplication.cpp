/*
 * Hands the normal QApplication delivery of each event to deliverEventReportingErrors as a
 * callback and returns its result.
 */
#include "core/ui/CrashCapturingApplication.h"

#include "core/CrashCapture.h"

CrashCapturingApplication::CrashCapturingApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool CrashCapturingApplication::notify(QObject *receiver, QEvent *event)
{
    return deliverEventReportingErrors(event, [&] { return QApplication::notify(receiver, event); });
}
