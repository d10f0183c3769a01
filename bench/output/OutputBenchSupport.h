#pragma once
// What the output benchmarks share: one application for the program (fonts for laying the text
// out, widgets for the reading view), made by whichever benchmark runs first.
#include <QApplication>

inline void ensureOutputBenchApplication()
{
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench_output";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives for the program
}
