#pragma once
// Where the App library itself lies. Programs that ship with the app are found beside it,
// whichever program is running:
//   installed:  <prefix>/bin/Oratelle, and in <prefix>/lib/oratelle/ (multiarch lib dir on
//               Debian prefixes) libApp.so, oratelle-decode-worker and sherpa-onnx/;
//   build tree: Oratelle, libApp.so and oratelle-decode-worker together in the build folder,
//               test programs below it.
#include <QString>

// The absolute folder of the loaded libApp.so; empty when it cannot be told.
QString appLibraryDirectory();
