#pragma once
// The app lifecycle as the prompting session sees it, from Qt's application state and the main
// window: resumed (active), inactive (visible, not active), hidden (main window minimised or
// hidden) and detached (quitting). Minimising while listening stops listening, as backgrounding
// does.
#include "teleprompter/session/PromptingSessionServices.h"

#include <Qt>

AppLifecycleState appLifecycleStateFor(Qt::ApplicationState state, bool mainWindowHidden, bool quitting);
