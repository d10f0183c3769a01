#pragma once
// Empties a widget that rebuilds its contents: every item of its layout (nested layouts
// included) and every direct child widget go. The children leave the widget tree at once, so
// lookups by name find only the new ones, and are deleted once the event loop is idle (one of
// them may be the button whose click asked for the rebuild).
class QWidget;

void clearChildWidgets(QWidget *widget);
