#pragma once
// `Oratelle --check-installation`: checks that this copy of the app finds what it ships with
// (its assets and lexicons, the speech model, the decode worker and the speech library the
// worker opens), prints one line per part and where it was found, and returns the exit code:
// 0 when every part works, 1 otherwise. Packagers and the install test run it. It needs no
// display: a QCoreApplication is enough.
#include <QTextStream>

int runInstallationCheck(QTextStream &out);
