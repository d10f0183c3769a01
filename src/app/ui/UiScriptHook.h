#pragma once
// ORATELLE_UI_SCRIPT=FILE: once the home (or the view of a failed start) has painted, runs the
// file's lines (app/ui/UiScript.h) against the main window, then quits with 0, or with 1 at the
// first failing line.
#include <functional>

class StartupGate;
class QWidget;

// Runs callback once, on the event loop's next turn after the home's first paint.
void whenHomeFirstPainted(StartupGate *gate, std::function<void()> callback);

// Runs callback once, on the event loop's next turn after the first paint of the home or of the
// failure view, whichever the start shows first.
void whenStartupOutcomeFirstPainted(StartupGate *gate, std::function<void()> callback);

bool uiScriptRequested();
void watchUiScript(StartupGate *gate, QWidget *mainWindow);
