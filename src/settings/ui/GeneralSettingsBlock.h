#pragma once
// General: the theme mode ("settings-appearance-theme-mode") and the UI language
// ("settings-appearance-app-language"). The app follows both at once.
#include "settings/ui/SettingsBlock.h"

class SettingsChoiceRow;
class SettingsDropdownRow;

class GeneralSettingsBlock : public SettingsBlock
{
    Q_OBJECT
public:
    explicit GeneralSettingsBlock(ProviderContainer &container, QWidget *parent = nullptr);

    SettingsChoiceRow *themeRow() const { return m_theme; }
    SettingsDropdownRow *languageRow() const { return m_language; }

protected:
    void apply(const AppSettings &settings) override;
    void retranslate() override;

private:
    SettingsChoiceRow *m_theme = nullptr;
    SettingsDropdownRow *m_language = nullptr;
};
