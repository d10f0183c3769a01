#pragma once
// The host's handler of "oratelle/desktop_window_control": the library minimises, zooms and
// closes the main window, keeps it above other windows and docks it to the top strip. Every
// call answers no value; without a main window, not-implemented.
#include "core/DesktopWindowCommands.h"
#include "core/MethodChannel.h"
#include "core/PreferencesStore.h"

#include <QPointer>
#include <memory>

class QWidget;

// Stays above other windows and on all desktops when enabled, else neither. Flags change through the
// QWindow, which keeps a shown window shown (QWidget::setWindowFlags would hide it).
void setMainWindowAlwaysOnTop(QWidget *window, bool enabled);

void installDesktopWindowControlHandler(const MethodChannel &channel, QPointer<QWidget> window,
                                        std::shared_ptr<PreferencesStore> defaults);
