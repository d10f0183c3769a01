#pragma once
// ORATELLE_UI_SCRIPT=FILE: once the home has painted, runs the file's lines (app/ui/UiScript.h)
// against the main window, then quits with 0, or with 1 at the first failing line.
#include <functional>

class StartupGate;
class QWidget;

// Runs callback once, on the event loop's next turn after the home's first paint.
void whenHomeFirstPainted(StartupGate *gate, std::function<void()> callback);

bool uiScriptRequested();
void watchUiScript(StartupGate *gate, QWidget *mainWindow);
