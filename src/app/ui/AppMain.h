#pragma once
// The main engine's entry (the library's main): prepares the process-wide
// facilities and puts the root application into the host's window. Returns
// once the root application is in place; the host then runs the event loop.
#include "app/RootProviderContainer.h"
#include "core/Providers.h"

#include <vector>

class QMainWindow;

// extraOverrides replace providers of the root container (tests: a recorded microphone).
void appMain(QMainWindow &window, std::vector<ProviderOverride> extraOverrides = {});

// Ends the app while the application object still exists: the root widget goes, then the root
// container disposes every provider (recogniser and its decode worker, timers, live lists),
// then the database closes. appMain runs it from QCoreApplication::aboutToQuit.
void shutDownApp();
