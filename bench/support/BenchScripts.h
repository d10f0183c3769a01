#pragma once
// Deterministic script texts of a given size for the language benchmarks.
#include <QString>

QString englishBenchScript(int words);
QString chineseBenchScript(int characters);
// A Latin or Japanese speech repeated to exactly `length` UTF-16 code units (the output snapshots'
// script text).
QString repeatedSpeechText(qsizetype length, bool cjk);
