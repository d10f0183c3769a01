#pragma once
// The main engine's entry (the library's main): prepares the process-wide
// facilities and puts the root application into the host's window. Returns
// once the root application is in place; the host then runs the event loop.
class QMainWindow;
class ProviderContainer;

void appMain(QMainWindow &window);

// The root state container that appMain created (null before).
ProviderContainer *rootProviderContainer();
