#pragma once
// The pointer anywhere on the desktop, for the drag and for "isPrimaryMouseButtonDown".
// QGuiApplication::mouseButtons() knows only this application's buttons, so on X11 the button
// state comes from the server (xcb_query_pointer).
#include <QPointF>

QPointF globalPointerPosition();
bool isPrimaryPointerButtonDown();
