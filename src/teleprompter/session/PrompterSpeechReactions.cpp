/*
 * Connects the speech provider and two container providers to the follow, the chrome, keep-awake
 * and the snack bar. listen() registers the callbacks and detach() removes them; in between,
 * recognition state changes drive the chrome and keep-awake, while observations reach the follow
 * just during listening. The follow may be null, but the other shared parts must be set.
 */
#include "teleprompter/session/PrompterSpeechReactions.h"

#include "alignment/actor/AlignmentActorClient.h"
#include "speech/session/SpeechProvider.h"
#include "teleprompter/chrome/PrompterChrome.h"
#include "teleprompter/follow/VoiceFollowController.h"
#include "teleprompter/session/KeepAwakeHandle.h"
#include "teleprompter/session/PromptingSessionState.h"
#include "teleprompter/session/SessionScriptKey.h"

#include <QCoreApplication>

PrompterSpeechReactions::PrompterSpeechReactions(ProviderContainerHandle container, Parts parts)
    : m_container(std::move(container)), m_parts(std::move(parts))
{
}

PrompterSpeechReactions::~PrompterSpeechReactions()
{
    // The callbacks hold a bare this, and the speech provider is shared and may live longer, so
    // they have to be removed here at the latest.
    detach();
}

void PrompterSpeechReactions::listen()
{
    ProviderContainer &container = *m_container;
    m_subscriptions.push_back(container.listen(alignmentActorHealthProvider,
                                               [this](const AlignmentActorHealth &, const AlignmentActorHealth &next) {
                                                   onAlignmentHealthChanged(int(next));
                                               }));
    // this is also the key under which detach() removes both speech listeners.
    m_parts.speech->addObservationListener(this, [this](const SpeechObservation &o) { onRecognitionObservation(o); });
    m_parts.speech->addSpeechActivityListener(this, [this](bool active) {
        if (m_parts.follow)
            m_parts.follow->onSpeechActivity(active);
    });
    m_listening = true;
    m_subscriptions.push_back(
        container.listen(speechRecognitionStateProvider,
                         [this](const SpeechRecognitionState &previous, const SpeechRecognitionState &next) {
                             onSpeechStateChanged(previous, next);
                         }));
}

void PrompterSpeechReactions::detach()
{
    // The exchange lets detach() run again, as it does from the destructor after an explicit call,
    // without removing the listeners twice.
    if (std::exchange(m_listening, false)) {
        m_parts.speech->removeObservationListener(this);
        m_parts.speech->removeSpeechActivityListener(this);
    }
    m_subscriptions.clear();
    m_latestObservation.reset();
}

void PrompterSpeechReactions::onAlignmentHealthChanged(int health)
{
    if (AlignmentActorHealth(health) == AlignmentActorHealth::failed && m_parts.state->mounted())
        m_parts.state->showSnackMessage(QCoreApplication::translate(
            "TeleprompterSession", "Voice following stopped. Reopen the prompter to try again."));
}

void PrompterSpeechReactions::onRecognitionObservation(const SpeechObservation &observation)
{
    if (!m_parts.state->mounted())
        return;
    // Outside debug mode, or with the controls hidden, the observation kept earlier stays as it
    // is.
    if (m_parts.state->settings().debugMode && m_container->read(prompterControlsVisibleProvider)) {
        m_latestObservation = observation;
        if (m_parts.observationChanged)
            m_parts.observationChanged();
    }
    // Interim results alone move the follow; final ones are skipped, and so is a late one that
    // arrives once listening has ended.
    if (m_parts.state->recognitionState() == SpeechRecognitionState::listening && !observation.isFinal &&
        m_parts.follow)
        m_parts.follow->handleRecognizedText(observation);
}

void PrompterSpeechReactions::onSpeechStateChanged(SpeechRecognitionState previous, SpeechRecognitionState next)
{
    if (next == SpeechRecognitionState::listening) {
        m_parts.state->sessionCounters().usedVoiceFollow = true;
        m_parts.chrome->hideChromeForListening();
        const auto script = m_parts.state->selectedScript();
        if (m_parts.state->mounted() && script) {
            const QString key = sessionScriptKey(*script);
            // The keys outlive detach() and later stops, so listening to A, A again and then B
            // sets the hint for the first A and for B, not for the second A.
            if (!m_listenedScriptKeys.contains(key)) {
                m_listenedScriptKeys.insert(key);
                m_keyHint = true;
            }
        }
        // Covers the start of listening only; PrompterSettingsReactions applies a change of the
        // setting made during it.
        if (m_parts.state->settings().keepScreenOnWhileListening)
            m_parts.keepAwake->setKeepScreenAwake(true);
    } else if (previous == SpeechRecognitionState::listening) {
        // Runs on leaving listening for whatever state comes next, an error included; a change
        // between two other states touches neither chrome nor keep-awake.
        m_parts.chrome->showPrompterChrome();
        m_parts.keepAwake->setKeepScreenAwake(false);
    }
}
