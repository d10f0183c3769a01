#pragma once
// Counts of the script view's work, for tests and benchmarks.

#include <QtGlobal>

struct ScriptViewDiagnostics {
    int builds = 0;
    int layoutPasses = 0;
    int layoutKeyChanges = 0;
    int paragraphRelayouts = 0;
    int highlightMeasurements = 0;
    int followDispatches = 0;
    int appliedUpdates = 0;
    int stagedUpdates = 0;
    qint64 longestPassMicros = 0;
};
