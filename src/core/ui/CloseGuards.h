#pragma once
// What may hold the main window open: a screen with unsaved work. Quitting (Ctrl+Q), Window >
// Close Window and the window's close button all close the main window, which asks every guard
// first. A guard that must ask the user returns false (the close stops) and calls closeAgain once
// the user has saved or discarded; Cancel leaves the app running.
#include <QObject>
#include <functional>

using CloseGuard = std::function<bool(std::function<void()> closeAgain)>;

// Adds guard for as long as owner lives.
void addCloseGuard(QObject *owner, CloseGuard guard);
// True when every guard lets the window close now.
bool mayCloseMainWindow(std::function<void()> closeAgain);
