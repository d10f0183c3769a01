#pragma once
// The content of each section of the settings window comes from one block factory. Blocks live
// beside the area they edit (settings/ui, speech/ui, account/ui, app/ui); the application
// registers them all in one place (app/ui/AppSettingsBlocks.h), so the window needs no change
// when a block is added:
//
//   registerSettingsBlock(SettingsSection::speech, [](const SettingsBlockContext &context) -> QWidget * {
//       return new SpeechSettingsBlock(context.container, context.parent);
//   });
//
// One factory per section: a later registration replaces an earlier one (logged). A section
// without a factory shows its title only.
//
// A block is a plain widget: build its rows with the shared controls (SettingsGroup,
// SettingsChoiceRow, SettingsValueSlider, SettingsSwitchRow, SettingsDropdownRow), watch
// settingsProvider (or whatever it shows) from context.container, and retranslate on
// QEvent::LanguageChange. Snack bars go to context.messenger (the settings content's message
// area), which may be null in tests.
#include "settings/ui/SettingsSection.h"

#include <QString>
#include <functional>

class MessageArea;
class ProviderContainer;
class QWidget;

struct SettingsBlockContext {
    ProviderContainer &container;
    QWidget *parent = nullptr;
    MessageArea *messenger = nullptr;
};

using SettingsBlockFactory = std::function<QWidget *(const SettingsBlockContext &context)>;

void registerSettingsBlock(SettingsSection section, SettingsBlockFactory factory);
bool hasSettingsBlock(SettingsSection section);
// The section's block, parented to context.parent; null when no block is registered.
QWidget *buildSettingsBlock(SettingsSection section, const SettingsBlockContext &context);
