#include "app/ui/SettingsScreenParts.h"

#include "account/AuthProviders.h"
#include "account/ui/AccountSettingsRows.h"
#include "core/Log.h"
#include "core/StateError.h"

bool isSignedIn(ProviderContainer &container)
{
    try {
        return container.read(currentUserProvider).has_value();
    } catch (const StateError &) {
        return false;
    }
}

ProviderSubscription listenToSignedInUser(ProviderContainer &container, std::function<void()> changed)
{
    try {
        return container.listen(currentUserProvider,
                                [changed = std::move(changed)](const auto &, const auto &) { changed(); });
    } catch (const StateError &) {
        return {};
    }
}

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
