#pragma once
// Timing marks for start-up measurements: with ORATELLE_STARTUP_MARKS set, the
// app prints "startup-mark gate-frame <µs>" when the gate's first frame is
// painted and "startup-mark home <µs>" when the home is, then quits.
// The times are monotonic microseconds of this process.
class StartupGate;

bool startupMarksRequested();
void watchStartupMarks(StartupGate *gate);
