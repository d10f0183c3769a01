/*
 * Ties settings sections to the widget classes that fill them, so a settings view can ask for a
 * section and get its block. Nothing is built here: only factories are stored, and each factory
 * call creates a new widget under the parent in its context.
 */
#include "app/ui/AppSettingsBlocks.h"

#include "account/ui/AccountSettingsRows.h"
#include "account/ui/CloudSyncSettingsBlock.h"
#include "app/ui/AboutSettingsBlock.h"
#include "settings/ui/GeneralSettingsBlock.h"
#include "settings/ui/PrompterBehaviorSettingsBlock.h"
#include "settings/ui/PrompterTextSettingsBlock.h"
#include "settings/ui/SettingsBlocks.h"
#include "settings/ui/ShortcutSettingsSection.h"
#include "speech/ui/SpeechSettingsBlock.h"

namespace {
template<class Block>
SettingsBlockFactory blockFactory()
{
    // Block needs a constructor taking (container, parent). The context's messenger is not passed
    // on, so a block that needs it wants its own factory.
    return
        [](const SettingsBlockContext &context) -> QWidget * { return new Block(context.container, context.parent); };
}

void registerAll()
{
    registerSettingsBlock(SettingsSection::account, blockFactory<DesktopAccountSection>());
    registerSettingsBlock(SettingsSection::appearance, blockFactory<GeneralSettingsBlock>());
    registerSettingsBlock(SettingsSection::typography, blockFactory<PrompterTextSettingsBlock>());
    registerSettingsBlock(SettingsSection::prompter, blockFactory<PrompterBehaviorSettingsBlock>());
    registerSettingsBlock(SettingsSection::speech, blockFactory<SpeechSettingsBlock>());
    registerSettingsBlock(SettingsSection::shortcuts, blockFactory<ShortcutSettingsSection>());
    registerSettingsBlock(SettingsSection::sync, blockFactory<CloudSyncSettingsBlock>());
    registerSettingsBlock(SettingsSection::about, blockFactory<AboutSettingsBlock>());
}
} // namespace

void registerAppSettingsBlocks()
{
    // The static's initialiser runs on the first call only, and the comma expression gives the
    // void registerAll() a value to store.
    static const bool registered = (registerAll(), true);
    Q_UNUSED(registered);
}
