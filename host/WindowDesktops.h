#pragma once
// Which virtual desktops a window shows on, and whether it stays above other windows: EWMH
// hints through the X server on the xcb platform. Elsewhere (Wayland, offscreen) the window
// system gives clients no say; the call is logged and changes nothing.
//
// Qt's stay-on-top flag asks for _NET_WM_STATE_ABOVE as well; the two must agree, or the later
// request wins and the window drops back among the others.
class QWindow;

enum class WindowDesktops { current, all };

// True when the hints were sent.
bool applyWindowDesktops(QWindow *window, WindowDesktops desktops, bool keepAbove);
