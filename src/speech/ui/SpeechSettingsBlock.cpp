/*
 * Builds the speech rows of the settings and ties them to the stored settings in both directions.
 * A user's change goes through change() to the settings notifier, while apply() copies stored
 * values into the rows and retranslate() refills their texts. An audio switch takes one step more
 * and resets recognition once its value has been handed over.
 */
#include "speech/ui/SpeechSettingsBlock.h"

#include "settings/SettingsStore.h"
#include "settings/ui/SettingsDropdownRow.h"
#include "settings/ui/SettingsGroup.h"
#include "settings/ui/SettingsSwitchRow.h"
#include "speech/ui/AudioProcessingSwitches.h"

#include <QVBoxLayout>

SpeechSettingsBlock::SpeechSettingsBlock(ProviderContainer &container, QWidget *parent)
    : SettingsBlock(container, QStringLiteral("settings-speech-block"), parent)
{
    // The codes each reach their own language pack: "en-US" English, "ja…" Japanese, else Chinese.
    m_language = new SettingsDropdownRow(
        QStringLiteral("settings-speech-language"),
        {QStringLiteral("system"), QStringLiteral("zh"), QStringLiteral("en-US"), QStringLiteral("ja-JP")}, this);
    // The inner lambda holds code by reference, so it must run before this handler returns.
    connect(m_language, &SettingsDropdownRow::changed, this,
            [this](const QString &code) { change([&](SettingsNotifier &s) { s.setSpeechLanguage(code); }); });
    rows()->addWidget(m_language);
    rows()->addSpacing(12);
    // The group has to exist before the audioSwitch calls below, which use it as parent and add
    // their rows to it.
    m_audioGroup = new SettingsGroup(QStringLiteral("settings-speech-audio-processing-group"), this);
    m_echoCancel =
        audioSwitch(QStringLiteral("settings-speech-echo-cancellation"), &SettingsNotifier::setSherpaEchoCancelEnabled);
    m_noiseSuppress = audioSwitch(QStringLiteral("settings-speech-noise-suppression"),
                                  &SettingsNotifier::setSherpaNoiseSuppressEnabled);
    m_autoGain =
        audioSwitch(QStringLiteral("settings-speech-automatic-gain"), &SettingsNotifier::setSherpaAutoGainEnabled);
    rows()->addWidget(m_audioGroup);
    // Comes last because apply() and retranslate() use every row without a null check.
    start();
}

// Creates one switch row inside the audio group; the member pointer selects which setting it
// writes, so the three switches share one handler.
SettingsSwitchRow *SpeechSettingsBlock::audioSwitch(const QString &key, void (SettingsNotifier::*setter)(bool))
{
    auto *row = new SettingsSwitchRow(key, m_audioGroup);
    connect(row, &SettingsSwitchRow::toggled, this, [this, setter](bool on) {
        // The setting is written before the reset, so that a recogniser built afterwards can find
        // the new value.
        change([&](SettingsNotifier &s) { (s.*setter)(on); });
        resetRecognitionAfterAudioChange(container());
    });
    m_audioGroup->addRow(row);
    return row;
}

void SpeechSettingsBlock::apply(const AppSettings &settings)
{
    m_language->setValue(settings.speechLanguage);
    m_echoCancel->setOn(settings.sherpaEchoCancelEnabled);
    m_noiseSuppress->setOn(settings.sherpaNoiseSuppressEnabled);
    m_autoGain->setOn(settings.sherpaAutoGainEnabled);
}

void SpeechSettingsBlock::retranslate()
{
    m_language->setLabel(tr("Speech Recognition Language"));
    // Item texts are matched by code, so these four codes must stay the same as those given to the
    // dropdown in the constructor.
    m_language->setItemText(QStringLiteral("system"), tr("Auto"));
    m_language->setItemText(QStringLiteral("zh"), tr("Chinese"));
    m_language->setItemText(QStringLiteral("en-US"), tr("English"));
    m_language->setItemText(QStringLiteral("ja-JP"), tr("Japanese"));
    m_audioGroup->setTitle(tr("Advanced Audio Processing"));
    // These texts come from the shared "AudioProcessing" translation context, not from this
    // class's own tr() context.
    setAudioSwitchTexts(m_echoCancel, m_noiseSuppress, m_autoGain);
}
