#include "app/ui/SettingsScreenParts.h"

#include "account/AuthProviders.h"
#include "account/ui/AccountSettingsRows.h"
#include "app/ui/SettingsScreen.h"
#include "core/ui/Navigator.h"
#include "teleprompter/PrompterSettingsOpener.h"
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

ProviderOverride prompterSettingsScreenOverride()
{
    return prompterSettingsOpenerProvider.overrideWith([](ProviderRef &ref) -> PrompterSettingsOpener {
        ProviderContainer *container = &ref.container();
        return [container](QWidget *prompterPage) {
            if (Navigator *navigator = Navigator::of(prompterPage))
                navigator->push(new SettingsScreen(*container, true), QStringLiteral("settings"));
        };
    });
}
