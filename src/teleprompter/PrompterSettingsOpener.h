#pragma once
// How the prompter opens the settings screen: the app puts the screen (marked as opened from the
// prompter) over the prompter page. Unset, the prompter falls back to the menu's settings command.
#include "core/Providers.h"

#include <functional>

class QWidget;

using PrompterSettingsOpener = std::function<void(QWidget *prompterPage)>;
extern const Provider<PrompterSettingsOpener> prompterSettingsOpenerProvider;
