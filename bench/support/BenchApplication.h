#pragma once
// Benchmarks of widgets need an application object; one offscreen QApplication per program.
#include <QApplication>

inline QApplication &benchApplication()
{
    static int argc = 1;
    static char name[] = "bench";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}
