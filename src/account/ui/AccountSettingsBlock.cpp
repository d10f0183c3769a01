// The settings window's Account section: the account rows.
#include "account/ui/AccountSettingsRows.h"
#include "settings/ui/SettingsBlocks.h"

namespace {
const SettingsBlockRegistration accountBlock(SettingsSection::account,
                                             [](const SettingsBlockContext &context) -> QWidget * {
                                                 return new DesktopAccountSection(context.container, context.parent);
                                             });
} // namespace
