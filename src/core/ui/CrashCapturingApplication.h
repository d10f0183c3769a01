#pragma once
// The program's application object: every event is delivered through the crash capture
// (core/CrashCapture.h), so an exception escaping a handler is reported and the app goes on.
#include <QApplication>

class CrashCapturingApplication : public QApplication
{
public:
    CrashCapturingApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
