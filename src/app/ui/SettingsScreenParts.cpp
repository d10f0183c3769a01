#include "app/ui/SettingsScreenParts.h"

#include "core/Log.h"

QWidget *makeSettingsAccountSection(ProviderContainer &, QWidget *)
{
    return nullptr;
}

QWidget *makeSettingsDeleteAccountTile(ProviderContainer &, QWidget *)
{
    return nullptr;
}

void openSettingsRecentRecordingsPage(ProviderContainer &, QWidget *)
{
    logDebug(QStringLiteral("Recent recordings are not available yet"), QStringLiteral("Settings"));
}
