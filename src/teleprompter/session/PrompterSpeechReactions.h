#pragma once
// What the session does as speech moves: recognised text goes to the follow (and, in debug mode
// with the controls showing, to the debug panel), speech activity steers the follow's decoding,
// listening hides the chrome, raises the key hint once per script and keeps the screen awake as
// the settings ask, the end of listening shows the chrome again; a failed alignment actor is said
// in a snack bar.
#include "core/ProviderContainerHandle.h"
#include "speech/SpeechObservation.h"
#include "speech/decoder/SpeechEnums.h"

#include <QSet>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class KeepAwakeHandle;
class PrompterChromeController;
class PromptingSessionState;
class SpeechProvider;
class VoiceFollowController;

class PrompterSpeechReactions
{
public:
    struct Parts {
        std::shared_ptr<PromptingSessionState> state;
        std::shared_ptr<SpeechProvider> speech;
        std::shared_ptr<VoiceFollowController> follow;
        std::shared_ptr<KeepAwakeHandle> keepAwake;
        std::shared_ptr<PrompterChromeController> chrome;
        // Told when latestObservation() changed.
        std::function<void()> observationChanged;
    };
    PrompterSpeechReactions(ProviderContainerHandle container, Parts parts);
    ~PrompterSpeechReactions();
    PrompterSpeechReactions(const PrompterSpeechReactions &) = delete;
    PrompterSpeechReactions &operator=(const PrompterSpeechReactions &) = delete;

    void listen();
    // Stops listening and forgets the observation.
    void detach();

    bool keyHintRaised() const { return m_keyHint; }
    const std::optional<SpeechObservation> &latestObservation() const { return m_latestObservation; }

private:
    void onAlignmentHealthChanged(int health);
    void onRecognitionObservation(const SpeechObservation &observation);
    void onSpeechStateChanged(SpeechRecognitionState previous, SpeechRecognitionState next);

    ProviderContainerHandle m_container;
    Parts m_parts;
    std::vector<ProviderSubscription> m_subscriptions;
    bool m_listening = false;
    bool m_keyHint = false;
    QSet<QString> m_listenedScriptKeys;
    std::optional<SpeechObservation> m_latestObservation;
};
