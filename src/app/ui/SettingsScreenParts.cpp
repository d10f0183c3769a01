/*
 * Joins the settings screen to the account, recording and teleprompter features by building their
 * widgets and pushing pages on the navigator found from a given widget. Without a navigator a push
 * does nothing, and no page is created.
 */
#include "app/ui/SettingsScreenParts.h"

#include "account/AuthProviders.h"
#include "account/ui/AccountSettingsRows.h"
#include "app/ui/SettingsScreen.h"
#include "core/ui/Navigator.h"
#include "recording/ui/RecentRecordingsSection.h"
#include "teleprompter/PrompterSettingsOpener.h"

QWidget *makeSettingsAccountSection(ProviderContainer &container, QWidget *parent)
{
    return new AccountSection(container, parent);
}

QWidget *makeSettingsDeleteAccountTile(ProviderContainer &container, QWidget *parent)
{
    return new DeleteAccountTile(container, parent);
}

void openSettingsRecentRecordingsPage(ProviderContainer &container, QWidget *screen)
{
    if (Navigator *navigator = Navigator::of(screen))
        navigator->push(new RecentRecordingsPage(container), QStringLiteral("recent_recordings"));
}

ProviderOverride prompterSettingsScreenOverride()
{
    return prompterSettingsOpenerProvider.overrideWith([](ProviderRef &ref) -> PrompterSettingsOpener {
        // The opener outlives this call, so it captures the container's address rather than ref;
        // the container must live as long as the opener can be called.
        ProviderContainer *container = &ref.container();
        return [container](QWidget *prompterPage) {
            if (Navigator *navigator = Navigator::of(prompterPage))
                navigator->push(new SettingsScreen(*container, true), QStringLiteral("settings"));
        };
    });
}
