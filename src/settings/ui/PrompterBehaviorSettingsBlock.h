#pragma once
// Prompter Behavior: mirror mode, keep screen on, keep the main window on top, and the
// "Output Window" group (floating background opacity, click-through body).
#include "settings/ui/SettingsBlock.h"

class SettingsChoiceRow;
class SettingsGroup;
class SettingsSwitchRow;

class PrompterBehaviorSettingsBlock : public SettingsBlock
{
    Q_OBJECT
public:
    explicit PrompterBehaviorSettingsBlock(ProviderContainer &container, QWidget *parent = nullptr);

    SettingsChoiceRow *mirrorRow() const { return m_mirror; }
    SettingsChoiceRow *opacityRow() const { return m_opacity; }
    SettingsSwitchRow *keepScreenOnRow() const { return m_keepScreenOn; }
    SettingsSwitchRow *alwaysOnTopRow() const { return m_alwaysOnTop; }
    SettingsSwitchRow *passthroughRow() const { return m_passthrough; }

protected:
    void apply(const AppSettings &settings) override;
    void retranslate() override;

private:
    SettingsChoiceRow *m_mirror = nullptr;
    SettingsSwitchRow *m_keepScreenOn = nullptr;
    SettingsSwitchRow *m_alwaysOnTop = nullptr;
    SettingsGroup *m_outputGroup = nullptr;
    SettingsChoiceRow *m_opacity = nullptr;
    SettingsSwitchRow *m_passthrough = nullptr;
};
