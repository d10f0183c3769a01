#pragma once
// What the settings screen shows of other features: the account section, the delete-account
// row and the recent-recordings page.
#include "core/Providers.h"

class QWidget;

// The account section's content (avatar, name, Sign In / Sign Out); null while there is none.
QWidget *makeSettingsAccountSection(ProviderContainer &container, QWidget *parent);
// The "Delete Account" row of the Support section (shown while signed in); null while there is none.
QWidget *makeSettingsDeleteAccountTile(ProviderContainer &container, QWidget *parent);
// The prompter's way to the settings: this screen, opened from the prompter, pushed over it.
ProviderOverride prompterSettingsScreenOverride();
// Pushes the recent recordings as a full page.
void openSettingsRecentRecordingsPage(ProviderContainer &container, QWidget *screen);
