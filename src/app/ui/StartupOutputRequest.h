#pragma once
// "Oratelle --open-output=floating|external", for demonstrations and checks: once the home has
// painted, the newest script opens in the teleprompter as the home's Start does, and the output
// is asked for as the output picker would (external: the first display the host offers).
#include <QString>
#include <optional>

class BinaryMessenger;
class ProviderContainer;
class StartupGate;

enum class StartupOutputMode { floating, external };

// Set by the program before the main engine starts; none by default.
void requestOutputAtStartup(std::optional<StartupOutputMode> mode);
std::optional<StartupOutputMode> startupOutputRequest();
// "floating" or "external"; none for anything else.
std::optional<StartupOutputMode> parseStartupOutputMode(const QString &text);

void watchStartupOutput(StartupGate *gate, ProviderContainer &container, BinaryMessenger *messenger);
