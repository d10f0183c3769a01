#pragma once
// The providers that decide the speech language, own the current recogniser and make sure a
// new recogniser exists only after the previous one has been disposed.
#include "core/Clock.h"
#include "core/Providers.h"
#include "core/Timers.h"
#include "settings/AppSettings.h"
#include "speech/session/RecognitionLanguage.h"
#include "speech/session/SherpaOnnxRecognizer.h"
#include "speech/session/SpeechRecognizer.h"

#include <QFuture>
#include <functional>
#include <memory>

// The tail of the recogniser disposals queued so far; each runs after the one before it.
class RecognizerDisposeChain
{
public:
    QFuture<void> tail() const { return m_tail; }
    // Runs operation once the current tail has finished (whatever its outcome).
    void enqueue(std::function<QFuture<void>()> operation);

private:
    QFuture<void> m_tail = readyFuture();
};

// The three audio-processing flags; a change of any rebuilds the recogniser.
struct RecognizerAudioSettings {
    bool autoGain = false;
    bool echoCancel = false;
    bool noiseSuppress = false;
    friend bool operator==(const RecognizerAudioSettings &, const RecognizerAudioSettings &) = default;
};

// Builds a new, uninitialised recogniser for a canonical language with the given settings.
using RecognizerFactory =
    std::function<QFuture<std::shared_ptr<SpeechRecognizer>>(const AppSettings &settings, const QString &language)>;

// Time sources of the speech session and the recogniser (tests put fakes in their place).
extern const Provider<std::shared_ptr<Clock>> speechClockProvider;
extern const Provider<std::shared_ptr<TimerScheduler>> speechTimerSchedulerProvider;
// The platform parts of a recogniser: model, microphone, worker process.
extern const Provider<std::function<SherpaRecognizerEnvironment()>> recognizerEnvironmentProvider;
// The platform locale (read, not watched).
extern const Provider<QLocale> platformLocaleProvider;

extern const Provider<std::shared_ptr<const ScriptLanguageDetector>> scriptLanguageDetectorProvider;
extern const Provider<DetectedSpeechLanguage> scriptSpeechLanguageProvider;
extern const Provider<QString> speechLanguagePreferenceProvider;
extern const Provider<RecognizerAudioSettings> recognizerAudioSettingsProvider;
extern const Provider<QString> effectiveSpeechLanguageProvider;
extern const Provider<std::shared_ptr<RecognizerDisposeChain>> recognizerDisposeChainProvider;
extern const Provider<RecognizerFactory> recognizerFactoryProvider;
extern const Provider<QFuture<std::shared_ptr<SpeechRecognizer>>> recognizerProvider;
