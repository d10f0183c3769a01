#pragma once
// The one application object of the host's benchmarks: widgets, offscreen unless chosen.
#include <QApplication>

inline QApplication &application()
{
    static int argc = 1;
    static char name[] = "bench_host";
    static char *argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: at exit Qt's clean-up would run after statics it relies on are gone.
    static QApplication *app = new QApplication(argc, argv);
    return *app;
}
