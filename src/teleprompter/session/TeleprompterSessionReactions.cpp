// The session's reactions to what it watches: the alignment actor's health, recognised text, the
// speech state (chrome, key hint, keep-awake) and the settings (output locale, restyle, output).
#include "teleprompter/session/TeleprompterSession.h"

#include "alignment/actor/AlignmentActorClient.h"
#include "library/ScriptProviders.h"
#include "recording/VideoRecordingNotifier.h"
#include "settings/SettingsStore.h"
#include "speech/session/SpeechProvider.h"
#include "teleprompter/chrome/PrompterChrome.h"
#include "teleprompter/follow/VoiceFollowController.h"
#include "teleprompter/session/SessionScriptKey.h"

#include <QCoreApplication>

namespace {

// Compares exactly, without a tolerance: 1.5 against 1.5 is equal, 1.5 against 1.51 is not.
bool numberDiffers(double a, double b)
{
    return !(a == b); // NaN counts as different
}

} // namespace

// Registers the four watches. The callbacks hold a raw pointer to the session, which is why the
// disposal clears these subscriptions before anything else is torn down.
void TeleprompterSession::installScreenProviderListeners()
{
    m_subscriptions.push_back(m_container->listen(prompterBusyFlagProvider, [this](const bool &, const bool &) {
        // No lifecycle state is passed, since the app has not moved; just the busy flag has
        // changed.
        if (m_analyticsService)
            m_analyticsService->updateSessionForegroundState(*this, std::nullopt);
    }));
    m_subscriptions.push_back(m_container->listen(
        videoRecordingProvider, [this](const VideoRecordingState &previous, const VideoRecordingState &next) {
            // Other changes within the recording state are ignored; only a new status matters
            // here.
            if (previous.status != next.status && m_analyticsService)
                m_analyticsService->updateSessionForegroundState(*this, std::nullopt);
        }));
    m_subscriptions.push_back(
        m_container->listen(speechRecognitionStateProvider,
                            [this](const SpeechRecognitionState &previous, const SpeechRecognitionState &next) {
                                onSpeechStateChanged(previous, next);
                            }));
    m_subscriptions.push_back(
        m_container->listen(settingsProvider, [this](const AppSettings &previous, const AppSettings &next) {
            onScreenSettingsChanged(previous, next);
        }));
}

void TeleprompterSession::onAlignmentHealthChanged(int health)
{
    // The health arrives as a plain integer and is cast back to its enum. Values other than failed
    // are ignored.
    if (AlignmentActorHealth(health) == AlignmentActorHealth::failed && mounted())
        showSnackMessage(QCoreApplication::translate("TeleprompterSession",
                                                     "Voice following stopped. Reopen the prompter to try again."));
}

void TeleprompterSession::onRecognitionObservation(const SpeechObservation &observation)
{
    if (!mounted())
        return;
    // The observation is kept for display only in debug mode with the controls visible; otherwise
    // the last one stays as it was.
    if (settings().debugMode && m_container->read(prompterControlsVisibleProvider)) {
        m_latestObservation = observation;
        if (onLatestObservationChanged)
            onLatestObservationChanged();
    }
    // Final results are not passed on, nor is text that arrives after listening has ended.
    // Following is driven by the partial results alone.
    if (recognitionState() == SpeechRecognitionState::listening && !observation.isFinal && m_follow)
        m_follow->handleRecognizedText(observation);
}

// Acts on entering and on leaving listening. A change between two other states does nothing, so
// the chrome and keep-awake stay as they are.
void TeleprompterSession::onSpeechStateChanged(SpeechRecognitionState previous, SpeechRecognitionState next)
{
    auto chrome = m_container->read(prompterChromeControllerProvider);
    if (next == SpeechRecognitionState::listening) {
        m_counters.usedVoiceFollow = true;
        chrome->hideChromeForListening();
        const auto script = m_container->read(selectedScriptProvider);
        if (mounted() && script) {
            const QString key = sessionScriptKey(*script);
            // The hint is raised once per script in a session: listening to script A raises it,
            // pausing and resuming A does not, and a first start on script B raises it again.
            if (!m_listenedScriptKeys.contains(key)) {
                m_listenedScriptKeys.insert(key);
                m_keyHint = true;
            }
        }
        // Entering listening switches keep-awake on only if the setting asks for it, while leaving
        // switches it off regardless.
        if (settings().keepScreenOnWhileListening)
            setKeepScreenAwake(true);
    } else if (previous == SpeechRecognitionState::listening) {
        chrome->showPrompterChrome();
        setKeepScreenAwake(false);
    }
}

// Compares the old and new settings in independent groups, so one change can reach the output, the
// follow controller and keep-awake together.
void TeleprompterSession::onScreenSettingsChanged(const AppSettings &previous, const AppSettings &next)
{
    // The output may be detached already, in which case the new language is not sent.
    if (previous.language != next.language && m_output)
        m_output->sendPrompterOutputLocale(next.language);
    // These settings affect how the text is laid out. However many change together, the follow
    // controller is told once: a font size going from 40 to 42 along with a new margin gives one
    // call.
    if (numberDiffers(previous.fontSize, next.fontSize) || numberDiffers(previous.lineHeight, next.lineHeight) ||
        previous.prompterReadingBand != next.prompterReadingBand ||
        previous.prompterMaxLineWidthPercent != next.prompterMaxLineWidthPercent ||
        numberDiffers(previous.prompterHorizontalMargin, next.prompterHorizontalMargin) ||
        numberDiffers(previous.prompterLetterSpacing, next.prompterLetterSpacing)) {
        if (m_follow)
            m_follow->applyStyleChangeToFollow();
    }
    // These settings concern the output's appearance and behaviour, so the current display state
    // is pushed again instead of waiting for its next change.
    if ((previous.alwaysShowChrome != next.alwaysShowChrome ||
         previous.floatingPrompterBackgroundOpacityPercent != next.floatingPrompterBackgroundOpacityPercent ||
         previous.floatingOutputBodyPassthrough != next.floatingOutputBodyPassthrough) &&
        m_output)
        m_output->pushPrompterStateToOutput(m_container->read(prompterDisplayStateProvider));
    // While listening keep-awake follows the setting.
    if (recognitionState() == SpeechRecognitionState::listening)
        setKeepScreenAwake(next.keepScreenOnWhileListening);
}
