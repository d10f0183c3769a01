#pragma once
// What the session does when the settings change: the output hears a new language, a change of
// the text's look re-lays out the follow, a change of the output's own settings resends the
// display state, and while listening keep-awake follows its setting.
#include "core/ProviderContainerHandle.h"
#include "settings/AppSettings.h"

#include <memory>
#include <vector>

class KeepAwakeHandle;
class PrompterOutputLink;
class PromptingSessionState;
class VoiceFollowController;

class PrompterSettingsReactions
{
public:
    struct Parts {
        std::shared_ptr<PromptingSessionState> state;
        std::shared_ptr<VoiceFollowController> follow;
        std::shared_ptr<PrompterOutputLink> output;
        std::shared_ptr<KeepAwakeHandle> keepAwake;
    };
    explicit PrompterSettingsReactions(Parts parts);
    PrompterSettingsReactions(const PrompterSettingsReactions &) = delete;
    PrompterSettingsReactions &operator=(const PrompterSettingsReactions &) = delete;

    void listen(ProviderContainer &container);
    void detach() { m_subscriptions.clear(); }

    // Whether a change moves the prompter's text (font, spacing, margins, reading band).
    static bool changesTextLook(const AppSettings &previous, const AppSettings &next);
    // Whether a change reaches the output window's own display.
    static bool changesOutputDisplay(const AppSettings &previous, const AppSettings &next);

private:
    void onSettingsChanged(const AppSettings &previous, const AppSettings &next);

    Parts m_parts;
    std::vector<ProviderSubscription> m_subscriptions;
};
