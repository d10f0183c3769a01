/*
 * Maps its inputs by precedence: quitting wins over a hidden main window, and both win over Qt's
 * state.
 */
#include "teleprompter/session/AppLifecycleMapping.h"

AppLifecycleState appLifecycleStateFor(Qt::ApplicationState state, bool mainWindowHidden, bool quitting)
{
    if (quitting)
        return AppLifecycleState::detached;
    if (mainWindowHidden)
        return AppLifecycleState::hidden;
    switch (state) {
    case Qt::ApplicationActive:
        return AppLifecycleState::resumed;
    case Qt::ApplicationInactive:
        return AppLifecycleState::inactive;
    case Qt::ApplicationHidden:
        return AppLifecycleState::hidden;
    case Qt::ApplicationSuspended:
        return AppLifecycleState::paused;
    }
    // Reached only for a value outside the four cases above, since each of them returns.
    return AppLifecycleState::inactive;
}
