#pragma once
// The output window as the manager sees it, and the output engine that travels with it.
#include "host/PrompterScreen.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <memory>
#include <optional>

class PrompterWindowControlling;

// The manager's side of the window's events.
class PrompterWindowDelegate
{
public:
    virtual ~PrompterWindowDelegate() = default;
    // The window is closing by means other than the manager's own close.
    virtual void windowWillClose(PrompterWindowControlling *window) = 0;
    virtual void windowDidMove(PrompterWindowControlling *window) = 0;
    virtual void windowDidResize(PrompterWindowControlling *window) = 0;
    // The size the window may take when the window system proposes one.
    virtual QSizeF windowWillResize(PrompterWindowControlling *window, const QSizeF &proposed) = 0;
};

class PrompterWindowControlling
{
public:
    virtual ~PrompterWindowControlling() = default;
    virtual QRectF frame() const = 0;
    // display: redraw at once (resizes) or not (moves that follow the pointer).
    virtual void setFrame(const QRectF &frame, bool display) = 0;
    virtual void close() = 0;
    // Floating style at that frame on that display (when known), in front as the key window.
    virtual void configureFloating(const QRectF &frame, const std::optional<PrompterScreen> &display) = 0;
    // Full screen on that display, in front without taking the focus. Two X screens can cover
    // the same coordinates, so the display is passed, not only its frame.
    virtual void configureExternal(const PrompterScreen &display) = 0;
    virtual void applyFloatingStyle(PrompterDesktopsBehavior behavior) = 0;
    virtual PrompterDesktopsBehavior desktopsBehavior() const = 0;
    virtual void setDesktopsBehavior(PrompterDesktopsBehavior behavior) = 0;
    virtual bool bodyPassthroughEnabled() const = 0;
    // Applied by the window at once.
    virtual void setBodyPassthroughEnabled(bool enabled) = 0;
    virtual void applyPassthroughForCursor() = 0;
    // A left press in the window younger than 0.3 s with the button still down, taken once.
    virtual std::optional<QPointF> takePendingMouseDownScreenPoint() = 0;
    virtual void setDelegate(PrompterWindowDelegate *delegate) = 0;
};

class PrompterOutputResource
{
public:
    PrompterOutputResource(std::shared_ptr<PrompterWindowControlling> window, std::function<void()> activate,
                           std::function<void()> shutdown)
        : window(std::move(window)), activateHandler(std::move(activate)), shutdownHandler(std::move(shutdown))
    {
    }

    // Tells the engine it is visible and active, unless it was shut down.
    void activate()
    {
        if (!didShutdown && activateHandler)
            activateHandler();
    }
    // Shuts the engine down at most once.
    void shutdown()
    {
        if (didShutdown)
            return;
        didShutdown = true;
        if (shutdownHandler)
            shutdownHandler();
    }

    const std::shared_ptr<PrompterWindowControlling> window;
    const std::function<void()> activateHandler;
    const std::function<void()> shutdownHandler;
    bool didShutdown = false;
};
