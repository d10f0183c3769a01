#pragma once
// Window commands carried out by the host: keep the main window on top, dock it to the top
// strip of its screen and back, minimize, zoom and close. Host failures go to the debug log
// sink only; a missing host handler (no host side) is ignored. Each call takes an optional
// `done`, run once the host has answered; nothing waits on a future, so a call still in flight
// when the app quits leaves nothing behind.
#include "core/BinaryMessenger.h"
#include "core/Providers.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <functional>

inline const QString desktopWindowControlChannel = QStringLiteral("oratelle/desktop_window_control");

using WindowCommandDone = std::function<void()>;

// True while the main window is docked to the top strip of its screen (not persisted).
inline const StateProvider<bool> mainWindowTopStripActiveProvider([](ProviderRef &) { return false; },
                                                                  "mainWindowTopStripActiveProvider");

// Logs "Desktop window control <method> failed: <error>" for a platform error.
void invokeDesktopWindowControl(BinaryMessenger *messenger, const QString &method,
                                const QVariant &arguments = QVariant(), WindowCommandDone done = {});
void pushAlwaysOnTopToWindow(BinaryMessenger *messenger, bool enabled, WindowCommandDone done = {});
// "minimize", "zoom" or "close"; logs "Desktop window command <method> failed: <error>".
void sendDesktopWindowCommand(BinaryMessenger *messenger, const QString &method, WindowCommandDone done = {});
// Enters or leaves the top-strip preset, then flips mainWindowTopStripActiveProvider, unless
// owner is gone by then. The flag flips also when the host failed or is missing.
void toggleTopStripPreset(ProviderContainer &container, BinaryMessenger *messenger, QPointer<QObject> owner,
                          WindowCommandDone done = {});
// "PlatformException(code, message)" for an error answer.
QString platformErrorText(const class MethodResult &result);
