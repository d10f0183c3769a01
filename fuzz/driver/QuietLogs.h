#pragma once
// Included by every fuzz target: millions of inputs would otherwise print millions of log
// lines, and writing them costs more than the code under test.
#include "core/Log.h"

inline const bool fuzzLogsQuiet = [] {
    setLogPrintingEnabled(false);
    return true;
}();
