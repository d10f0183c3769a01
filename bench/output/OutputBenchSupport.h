#pragma once
// What the output benchmarks share: one GUI application for the program (fonts for laying the
// text out), made by whichever benchmark runs first.
#include <QGuiApplication>

inline void ensureOutputBenchApplication()
{
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench_output";
    static char *argv[] = {name, nullptr};
    new QGuiApplication(argc, argv); // lives for the program
}
