/*
 * Holds what the places showing the audio switches share: the wording of the three rows and the
 * session reset that follows a change. The texts are looked up on each call, so calling the first
 * function again after a language change refreshes the rows.
 */
#include "speech/ui/AudioProcessingSwitches.h"

#include "settings/ui/SettingsSwitchRow.h"
#include "speech/session/SpeechProvider.h"

#include <QCoreApplication>

void setAudioSwitchTexts(SettingsSwitchRow *echoCancel, SettingsSwitchRow *noiseSuppress, SettingsSwitchRow *autoGain)
{
    // The lookup gets its text through a variable, which Qt's extraction tool cannot see.
    // QT_TRANSLATE_NOOP therefore marks each literal, and its context must stay "AudioProcessing"
    // as here, or the translation is not found.
    const auto audio = [](const char *source) { return QCoreApplication::translate("AudioProcessing", source); };
    echoCancel->setTitle(audio(QT_TRANSLATE_NOOP("AudioProcessing", "Echo cancellation")));
    echoCancel->setSubtitle(audio(QT_TRANSLATE_NOOP(
        "AudioProcessing", "Useful for speaker playback, meeting apps, or acoustic echo. Turn it "
                           "off again if follow becomes slower, misses words, or feels less stable.")));
    noiseSuppress->setTitle(audio(QT_TRANSLATE_NOOP("AudioProcessing", "Noise suppression")));
    noiseSuppress->setSubtitle(
        audio(QT_TRANSLATE_NOOP("AudioProcessing", "Useful in meeting rooms, with air conditioning, or with obvious "
                                                   "background noise. Usually unnecessary in quiet rooms.")));
    autoGain->setTitle(audio(QT_TRANSLATE_NOOP("AudioProcessing", "Automatic gain")));
    autoGain->setSubtitle(audio(
        QT_TRANSLATE_NOOP("AudioProcessing", "Useful when speaking distance changes a lot. Try it if follow speed "
                                             "becomes uneven or recognition gets less stable as you move closer or "
                                             "farther away.")));
}

// Call this after the new value is stored, since the reset itself carries no setting, only a
// reason text.
void resetRecognitionAfterAudioChange(ProviderContainer &container)
{
    container.read(speechProvider)->resetAfterRecognizerRebuild(QStringLiteral("advanced_audio_processing_toggle"));
}
