#pragma once
// ORATELLE_UI_SCRIPT=FILE: once the home has painted, runs the file's lines (core/ui/UiScript.h)
// against the main window, then quits with 0, or with 1 at the first failing line.
class StartupGate;
class QWidget;

bool uiScriptRequested();
void watchUiScript(StartupGate *gate, QWidget *mainWindow);
