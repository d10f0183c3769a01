/*
 * Wires settings, script and locale into one effective language, and builds a recogniser for it.
 * When a watched selection changes, the old build's dispose hook queues its disposal on a shared
 * chain, and the next build waits for the end of that chain before it calls the factory. The chain
 * is thus the only link between successive recognisers, and it keeps two of them from holding the
 * microphone at once. Building creates the object only; permission, model and worker wait until it
 * is initialised.
 */
#include "speech/session/RecognizerProviders.h"

#include "core/EngineMessengerProvider.h"
#include "speech/decoder/SpeechLogTag.h"
#include "speech/permission/DeviceCapability.h"

#include "core/Log.h"
#include "library/ScriptProviders.h"
#include "settings/SettingsStore.h"

namespace {

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// One link of the dispose chain: operation is not called until previous has finished, and errors
// of both are swallowed so that one failed disposal does not block the next. The parameters are
// taken by value because the coroutine still needs them after it has been suspended.
QFuture<void> runAfter(QFuture<void> previous, std::function<QFuture<void>()> operation)
{
    const auto pending = ignoringErrors(previous);
    co_await pending;
    const QFuture<void> outcome = ignoringErrors(operation());
    co_await outcome;
}

// Waits for every disposal queued so far, then creates the recogniser. A build replaced
// meanwhile still hands its recogniser to the dispose chain (see the provider's hook).
QFuture<std::shared_ptr<SpeechRecognizer>> buildRecognizer(std::shared_ptr<RecognizerDisposeChain> chain,
                                                           RecognizerFactory factory, AppSettings settings,
                                                           QString language)
{
    // The tail is read once, before waiting, so disposals queued later do not hold this build up.
    // Its own disposal is one of those: it waits for this build, and waiting for it here would
    // leave both stuck.
    const QFuture<void> previousDisposed = chain->tail();
    co_await previousDisposed;
    logDebug(QStringLiteral("🎤 Creating Sherpa recognizer: language=%1, preference=%2 echoCancel=%3 "
                            "noiseSuppress=%4 autoGain=%5")
                 .arg(language, settings.speechLanguage, flag(settings.sherpaEchoCancelEnabled),
                      flag(settings.sherpaNoiseSuppressEnabled), flag(settings.sherpaAutoGainEnabled)),
             speechTag);
    const QFuture<std::shared_ptr<SpeechRecognizer>> created = factory(settings, canonicalLanguageCode(language));
    std::shared_ptr<SpeechRecognizer> recognizer = co_await created;
    co_return recognizer;
}

// Waits for the build to end before disposing its result, so a recogniser that is still being
// created is not missed. A build that yields a null pointer needs no disposal.
QFuture<void> disposeBuilt(QFuture<std::shared_ptr<SpeechRecognizer>> build)
{
    std::shared_ptr<SpeechRecognizer> recognizer;
    try {
        recognizer = co_await build;
    } catch (...) {
        co_return; // nothing was created
    }
    if (recognizer) {
        const QFuture<void> disposed = recognizer->dispose();
        co_await disposed;
    }
}
} // namespace

void RecognizerDisposeChain::enqueue(std::function<QFuture<void>()> operation)
{
    // The new tail includes the old one, so waiting for the tail waits for the whole queue: after
    // A and then B are queued, it finishes when B has, and B starts only after A.
    m_tail = runAfter(m_tail, std::move(operation));
}

const Provider<std::shared_ptr<Clock>>
    speechClockProvider([](ProviderRef &) -> std::shared_ptr<Clock> { return std::make_shared<SystemClock>(); },
                        "speechClockProvider");

const Provider<std::shared_ptr<TimerScheduler>> speechTimerSchedulerProvider(
    [](ProviderRef &) -> std::shared_ptr<TimerScheduler> { return std::make_shared<QtTimerScheduler>(); },
    "speechTimerSchedulerProvider");

const Provider<std::function<SherpaRecognizerEnvironment()>> recognizerEnvironmentProvider(
    [](ProviderRef &ref) -> std::function<SherpaRecognizerEnvironment()> {
        std::shared_ptr<Clock> clock = ref.read(speechClockProvider);
        std::shared_ptr<TimerScheduler> timers = ref.read(speechTimerSchedulerProvider);
        BinaryMessenger *messenger = ref.read(engineMessengerProvider);
        // The captured clock and timers are shared by the environments made here, while the rest
        // is set up anew on each call.
        return [clock, timers, messenger] {
            SherpaRecognizerEnvironment env = SherpaRecognizerEnvironment::system();
            env.clock = clock;
            env.timers = timers;
            // Without a messenger the default probe stays in place, which answers that the device
            // is not low-end.
            if (messenger)
                env.isLowEndDevice = [messenger] { return DeviceCapability(messenger).isLowEndDevice(); };
            return env;
        };
    },
    "recognizerEnvironmentProvider");

const Provider<QLocale> platformLocaleProvider([](ProviderRef &) { return QLocale(); }, "platformLocaleProvider");

const Provider<std::shared_ptr<const ScriptLanguageDetector>>
    scriptLanguageDetectorProvider([](ProviderRef &) { return std::make_shared<const ScriptLanguageDetector>(); },
                                   "scriptLanguageDetectorProvider");

const Provider<DetectedSpeechLanguage> scriptSpeechLanguageProvider(
    [](ProviderRef &ref) {
        const auto detector = ref.watch(scriptLanguageDetectorProvider);
        const std::optional<OraScript> selected = ref.watch(selectedScriptProvider);
        // With no script selected the detector finds no letters and gives no language, so the
        // choice falls through to the locale.
        return detector->detectScriptSpeechLanguage(selected ? selected->content : QString());
    },
    "scriptSpeechLanguageProvider");

// Narrows the settings to one value, so that recognizerProvider can depend on it without watching
// the settings as a whole.
const Provider<QString>
    speechLanguagePreferenceProvider([](ProviderRef &ref) { return ref.watch(settingsProvider).speechLanguage; },
                                     "speechLanguagePreference");

const Provider<RecognizerAudioSettings> recognizerAudioSettingsProvider(
    [](ProviderRef &ref) {
        const AppSettings settings = ref.watch(settingsProvider);
        return RecognizerAudioSettings{settings.sherpaAutoGainEnabled, settings.sherpaEchoCancelEnabled,
                                       settings.sherpaNoiseSuppressEnabled};
    },
    "recognizerAudioSettings");

const Provider<QString> effectiveSpeechLanguageProvider(
    [](ProviderRef &ref) {
        const QString setting = ref.watch(speechLanguagePreferenceProvider);
        const DetectedSpeechLanguage script = ref.watch(scriptSpeechLanguageProvider);
        return effectiveSpeechLanguage(setting, script, ref.read(platformLocaleProvider));
    },
    "effectiveSpeechLanguageProvider");

const Provider<std::shared_ptr<RecognizerDisposeChain>>
    recognizerDisposeChainProvider([](ProviderRef &) { return std::make_shared<RecognizerDisposeChain>(); },
                                   "recognizerDisposeChainProvider");

const Provider<RecognizerFactory> recognizerFactoryProvider(
    [](ProviderRef &ref) -> RecognizerFactory {
        const std::function<SherpaRecognizerEnvironment()> environment = ref.read(recognizerEnvironmentProvider);
        // environment() runs for each recogniser, not once for the factory. Creation itself does
        // not wait, hence the ready future.
        return [environment](const AppSettings &settings, const QString &language) {
            return readyFuture(std::static_pointer_cast<SpeechRecognizer>(SherpaOnnxRecognizer::create(
                language, settings.sherpaEchoCancelEnabled, settings.sherpaNoiseSuppressEnabled,
                settings.sherpaAutoGainEnabled, environment())));
        };
    },
    "recognizerFactoryProvider");

const Provider<QFuture<std::shared_ptr<SpeechRecognizer>>> recognizerProvider(
    [](ProviderRef &ref) {
        // The values of these two are not used here; watching them is what makes a change rebuild.
        // Going from "system" to an explicit "en-US" rebuilds even when the effective language was
        // "en-US" already.
        ref.watch(speechLanguagePreferenceProvider);
        ref.watch(recognizerAudioSettingsProvider);
        const QString language = ref.watch(effectiveSpeechLanguageProvider);
        const std::shared_ptr<RecognizerDisposeChain> chain = ref.read(recognizerDisposeChainProvider);
        const RecognizerFactory factory = ref.read(recognizerFactoryProvider);
        // The settings are read once, without watching: only the selections above rebuild.
        const AppSettings settings = ref.read(settingsProvider);
        const QFuture<std::shared_ptr<SpeechRecognizer>> build = buildRecognizer(chain, factory, settings, language);
        // The hook holds its own copies of the chain and the build, since the disposal may still
        // be running after this provider's state has been replaced.
        ref.onDispose([chain, build, language] {
            logDebug(QStringLiteral("🗑️ Disposing recognizer for language: ") + language, speechTag);
            // Queued behind the build itself, so a recogniser still being created is disposed too.
            chain->enqueue([build] { return disposeBuilt(build); });
        });
        return build;
    },
    "recognizerProvider");
