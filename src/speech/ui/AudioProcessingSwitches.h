#pragma once
// The three audio-processing switches (echo cancellation, noise suppression, automatic gain) as
// the settings window and the settings screen show them.
class ProviderContainer;
class SettingsSwitchRow;

// Titles and descriptions of the three switches.
void setAudioSwitchTexts(SettingsSwitchRow *echoCancel, SettingsSwitchRow *noiseSuppress, SettingsSwitchRow *autoGain);

// After an audio-processing switch was saved: an active recognition session is reset, so
// the next start uses a recogniser with the new options.
void resetRecognitionAfterAudioChange(ProviderContainer &container);
