#pragma once
// The eight sections of the settings window, in the order they are shown.
#include <QString>
#include <array>

enum class SettingsSection { account, appearance, typography, prompter, speech, shortcuts, sync, about };
inline constexpr std::array<SettingsSection, 8> allSettingsSections = {
    SettingsSection::account, SettingsSection::appearance, SettingsSection::typography, SettingsSection::prompter,
    SettingsSection::speech,  SettingsSection::shortcuts,  SettingsSection::sync,       SettingsSection::about};

QString settingsSectionName(SettingsSection section);
// "SettingsSection.<name>".
QString settingsSectionText(SettingsSection section);
// The section's title in the UI language in effect.
QString desktopSettingsSectionTitle(SettingsSection section);
QString settingsSectionIcon(SettingsSection section);
