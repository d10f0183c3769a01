/*
 * Asks the X window manager, through EWMH, to put a window on one desktop or on all and to set or
 * clear its place above others. The EWMH connection is set up on the first call and shared by
 * later ones; each call finds the window's screen, picks a desktop number, queues its requests and
 * flushes them.
 */
#include "host/WindowDesktops.h"

#include "host/HostLog.h"

#include <QGuiApplication>
#include <QWindow>

#if defined(ORATELLE_HOST_HAS_XCB)
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <xcb/xcb_ewmh.h>
#endif

namespace {
#if defined(ORATELLE_HOST_HAS_XCB) && QT_CONFIG(xcb)
struct Ewmh {
    xcb_ewmh_connection_t connection{};
    bool ready = false;

    explicit Ewmh(xcb_connection_t *x)
    {
        xcb_intern_atom_cookie_t *cookies = xcb_ewmh_init_atoms(x, &connection);
        // This call also frees the cookies.
        ready = cookies && xcb_ewmh_init_atoms_replies(&connection, cookies, nullptr);
    }
    ~Ewmh()
    {
        if (ready)
            xcb_ewmh_connection_wipe(&connection);
    }
};

// The screen index of the root the window lives under (two X screens have two roots).
int screenOfRoot(xcb_ewmh_connection_t &ewmh, xcb_window_t root)
{
    for (int index = 0; index < ewmh.nb_screens; ++index) {
        if (ewmh.screens[index]->root == root)
            return index;
    }
    // No root matched, so the first screen is used.
    return 0;
}
#endif
} // namespace

bool applyWindowDesktops(QWindow *window, WindowDesktops desktops, bool keepAbove)
{
    if (!window)
        return false;
#if defined(ORATELLE_HOST_HAS_XCB) && QT_CONFIG(xcb)
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
        if (!connection)
            return false;
        // Made once; if the setup fails, later calls return false too.
        static Ewmh ewmh(connection);
        if (!ewmh.ready)
            return false;
        // winId creates the native window if there is none yet, so this works before the window is
        // shown.
        const auto id = static_cast<xcb_window_t>(window->winId());
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, id), nullptr);
        if (!tree)
            return false;
        const int screen = screenOfRoot(ewmh.connection, tree->root);
        std::free(tree);

        // In EWMH this value means all desktops.
        uint32_t desktop = 0xFFFFFFFF;
        if (desktops == WindowDesktops::current) {
            xcb_ewmh_get_current_desktop_reply(&ewmh.connection, xcb_ewmh_get_current_desktop(&ewmh.connection, screen),
                                               &desktop, nullptr);
            // The value is unchanged when the query failed; desktop 0 is used then, so that
            // "current" does not turn into "all".
            if (desktop == 0xFFFFFFFF)
                desktop = 0;
        }
        // The property counts before the window is mapped; the message is how a window manager
        // hears of a change to a mapped one.
        xcb_ewmh_set_wm_desktop(&ewmh.connection, id, desktop);
        xcb_ewmh_request_change_wm_desktop(&ewmh.connection, screen, id, desktop, XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL);
        // Adds or removes rather than toggles, so repeating a call changes nothing.
        xcb_ewmh_request_change_wm_state(&ewmh.connection, screen, id,
                                         keepAbove ? XCB_EWMH_WM_STATE_ADD : XCB_EWMH_WM_STATE_REMOVE,
                                         ewmh.connection._NET_WM_STATE_ABOVE, 0, XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL);
        // xcb buffers requests; unflushed, they could wait indefinitely.
        xcb_flush(connection);
        return true;
    }
#endif
    qCInfo(hostLog) << "Desktop placement is not available on" << QGuiApplication::platformName()
                    << "- the setting is kept";
    return false;
}
