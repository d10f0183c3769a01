#pragma once
// The protocols between the output bridge and the output-window manager.
#include "host/PrompterScreen.h"
#include "host/PrompterWindowManagerError.h"

#include <QVariantMap>
#include <functional>
#include <optional>

// The manager as the router sees it (held weakly).
class PrompterWindowBridgeWindowManaging
{
public:
    virtual ~PrompterWindowBridgeWindowManaging() = default;
    virtual QVariantMap outputStatus() const = 0;
    // Each returns the error that refused the request, or none.
    virtual std::optional<PrompterOutputError> transitionToFloating() = 0;
    virtual std::optional<PrompterOutputError> showExternal(quint32 displayId) = 0;
    // Closes the window and publishes the status.
    virtual void closeOutput() = 0;
    virtual void setDesktopsBehavior(PrompterDesktopsBehavior behavior) = 0;
    virtual void setBodyPassthrough(bool enabled) = 0;
    virtual void resetFloatingPosition() = 0;
    virtual bool startUserWindowDrag() = 0;
    virtual void moveFloatingBy(double dx, double dy) = 0;
    virtual void resizeFloatingBy(double dx, double dy) = 0;
};

// What the program uses at termination.
class PrompterOutputClosing
{
public:
    virtual ~PrompterOutputClosing() = default;
    virtual void closeOutput() = 0;
};

// The bridge as the manager sees it (held weakly).
class PrompterWindowManagerBridging
{
public:
    virtual ~PrompterWindowManagerBridging() = default;
    virtual void publishStatus(const QVariantMap &status) = 0;
    // Completes with true only when the output engine answered "ping" with true.
    virtual void probeOutput(std::function<void(bool answered)> completion) = 0;
    virtual void detachOutputMessenger() = 0;
};
