/*
 * Yields an empty function by default, so test it before calling.
 */
#include "teleprompter/PrompterSettingsOpener.h"

const Provider<PrompterSettingsOpener>
    prompterSettingsOpenerProvider([](ProviderRef &) { return PrompterSettingsOpener(); },
                                   "prompterSettingsOpenerProvider");
