#include "app/ui/SettingsScreenParts.h"

#include "account/ui/AccountSettingsRows.h"
#include "core/Log.h"

QWidget *makeSettingsAccountSection(ProviderContainer &container, QWidget *parent)
{
    return new AccountSection(container, parent);
}

QWidget *makeSettingsDeleteAccountTile(ProviderContainer &container, QWidget *parent)
{
    return new DeleteAccountTile(container, parent);
}

void openSettingsRecentRecordingsPage(ProviderContainer &, QWidget *)
{
    logDebug(QStringLiteral("Recent recordings are not available yet"), QStringLiteral("Settings"));
}
