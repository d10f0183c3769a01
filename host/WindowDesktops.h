#pragma once
// Which virtual desktops a window shows on, and whether it stays above full-screen windows:
// EWMH hints through the X server on the xcb platform. Elsewhere (Wayland, offscreen) the
// window system gives clients no say; the call is logged and changes nothing.
class QWindow;

enum class WindowDesktops { current, all };

// True when the hints were sent.
bool applyWindowDesktops(QWindow *window, WindowDesktops desktops, bool aboveFullScreen);
