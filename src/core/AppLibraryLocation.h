#pragma once
// Where the app's libraries lie (this one, liboratelle_core.so, as every program links it).
// Programs that ship with the app are found beside them, whichever program is running:
//   installed:  <prefix>/bin/Oratelle, and in <prefix>/lib/oratelle/ (multiarch lib dir on
//               Debian prefixes) the liboratelle_*.so, oratelle-decode-worker and sherpa-onnx/;
//   build tree: Oratelle, the libraries and oratelle-decode-worker together in the build
//               folder, test programs below it.
#include <QString>

// The absolute folder of the loaded liboratelle_core.so; empty when it cannot be told.
QString appLibraryDirectory();

// A helper program that ships with the app (the decode worker, the PDF reader): the path the
// environment variable names when it is set, else the executable file of that name in the
// library folder or the running program's folder, else the bare name (for the PATH).
QString appHelperProgram(const QString &name, const char *environmentVariable);
