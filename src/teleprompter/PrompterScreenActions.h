#pragma once
// The teleprompter screen's small actions that need no widget: font steps, the mirror cycle,
// a manual sync sent by the output window, the Escape decision and the idle status text. The
// screen, the menu commands, the keys and the output window's commands all end here.
#include "core/Providers.h"

#include <QString>

inline constexpr double minPrompterFontSize = 16;
inline constexpr double maxPrompterFontSize = 72;
inline constexpr double prompterFontStep = 2;

// Clamps size to 16..72 and stores it as the settings' fontSize.
void setPrompterFontSize(ProviderContainer &container, double size);
// off -> horizontal -> vertical -> off, saved.
void toggleMirrorFromPrompter(ProviderContainer &container);
// Moves the reading position to the start of the sentence holding charIndex; nothing before a
// script is prepared.
void syncFromOutputCommand(ProviderContainer &container, qint64 charIndex);

// Escape with the controls shown leaves the prompter; with them hidden it only shows them.
enum class DesktopEscapeAction { revealControls, exit };
DesktopEscapeAction desktopEscapeActionFor(bool controlsVisible);

// "Auto Detection: English" while the preference is "system", else "Manual Setting: ...".
QString speechStatusLabel(const QString &speechLanguagePreference, const QString &effectiveSpeechLanguage);

// Reading progress exists: something is read or being read.
bool hasReadingProgress(ProviderContainer &container);
