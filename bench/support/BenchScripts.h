#pragma once
// Deterministic script texts of a given size for the language benchmarks.
#include <QString>

QString englishBenchScript(int words);
QString chineseBenchScript(int characters);
