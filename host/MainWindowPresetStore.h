#pragma once
// The top-strip preset: docks the main window as a small strip at the top centre of its
// screen and later puts it back where it was. The frame from before the dock and the docked
// flag live in the host defaults, so a window left docked at quit is put back at the next
// launch.
#include "core/PreferencesStore.h"

#include <QRectF>
#include <optional>

class QWidget;

namespace MainWindowPresetStore {

inline const QString savedFrameKey = QStringLiteral("OratelleMainWindowTopStripSavedFrame");
inline const QString activeKey = QStringLiteral("OratelleMainWindowTopStripActive");

// At most 640 x 240, centred, its top edge on the visible frame's top.
QRectF stripFrame(const QRectF &visibleFrame);
// Docks the window; the strip frame, or none without a screen.
std::optional<QRectF> enter(QWidget *window, PreferencesStore &defaults);
// Undocks it; whether the preset was active.
bool exit(QWidget *window, PreferencesStore &defaults);
// The same as exit, at launch.
bool restoreOnLaunch(QWidget *window, PreferencesStore &defaults);

} // namespace MainWindowPresetStore
