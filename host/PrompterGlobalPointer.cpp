/*
 * Reports where the pointer is and whether its primary button is down. The position comes from
 * QCursor. In a build with XCB running on the xcb platform, the button state is asked of the X
 * server, and if no connection, screen or reply is available the answer falls back to Qt's own
 * button state.
 */
#include "host/PrompterGlobalPointer.h"

#include <QCursor>
#include <QGuiApplication>

#if defined(ORATELLE_HOST_HAS_XCB)
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <xcb/xcb.h>
#endif

QPointF globalPointerPosition()
{
    return QPointF(QCursor::pos());
}

bool isPrimaryPointerButtonDown()
{
#if defined(ORATELLE_HOST_HAS_XCB) && QT_CONFIG(xcb)
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
            xcb_connection_t *connection = x11->connection();
            const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
            if (connection && screen) {
                xcb_query_pointer_reply_t *reply =
                    xcb_query_pointer_reply(connection, xcb_query_pointer(connection, screen->root), nullptr);
                if (reply) {
                    const bool down = (reply->mask & XCB_BUTTON_MASK_1) != 0;
                    // The xcb reply is allocated for the caller, so it is freed here, after the
                    // mask has been read.
                    std::free(reply);
                    return down;
                }
            }
        }
    }
#endif
    return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
}
