#pragma once
// Speech: the speech-recognition language ("settings-speech-language") and the three audio
// switches of "Advanced Audio Processing" ("settings-speech-audio-processing-group"). A saved
// audio switch resets an active recognition session, so the next start uses the new options.
#include "settings/ui/SettingsBlock.h"

class SettingsDropdownRow;
class SettingsGroup;
class SettingsSwitchRow;

class SpeechSettingsBlock : public SettingsBlock
{
    Q_OBJECT
public:
    explicit SpeechSettingsBlock(ProviderContainer &container, QWidget *parent = nullptr);

    SettingsDropdownRow *languageRow() const { return m_language; }
    SettingsGroup *audioGroup() const { return m_audioGroup; }

protected:
    void apply(const AppSettings &settings) override;
    void retranslate() override;

private:
    SettingsSwitchRow *audioSwitch(const QString &key, void (SettingsNotifier::*setter)(bool));

    SettingsDropdownRow *m_language = nullptr;
    SettingsGroup *m_audioGroup = nullptr;
    SettingsSwitchRow *m_echoCancel = nullptr;
    SettingsSwitchRow *m_noiseSuppress = nullptr;
    SettingsSwitchRow *m_autoGain = nullptr;
};
