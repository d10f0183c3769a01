/*
 * Compares the old and new settings at each change and passes on just what the session's parts
 * need to hear. The two static predicates choose between a new text layout and a resend of the
 * display state. The checks are independent, so one change can trigger several reactions. The
 * follow may be null; the other parts must be set.
 */
#include "teleprompter/session/PrompterSettingsReactions.h"

#include "settings/SettingsStore.h"
#include "teleprompter/follow/VoiceFollowController.h"
#include "teleprompter/session/KeepAwakeHandle.h"
#include "teleprompter/session/PrompterOutputLink.h"
#include "teleprompter/session/PromptingSessionState.h"

namespace {

// Compares exactly, without a tolerance. A NaN font size would count as a new text look at every
// settings change, even one that touches just the language.
bool numberDiffers(double a, double b)
{
    return !(a == b); // NaN counts as different
}

} // namespace

PrompterSettingsReactions::PrompterSettingsReactions(Parts parts) : m_parts(std::move(parts)) {}

void PrompterSettingsReactions::listen(ProviderContainer &container)
{
    // The callback captures this, so the subscription must not outlive the object; detach() ends
    // it earlier.
    m_subscriptions.push_back(
        container.listen(settingsProvider, [this](const AppSettings &previous, const AppSettings &next) {
            onSettingsChanged(previous, next);
        }));
}

bool PrompterSettingsReactions::changesTextLook(const AppSettings &previous, const AppSettings &next)
{
    return numberDiffers(previous.fontSize, next.fontSize) || numberDiffers(previous.lineHeight, next.lineHeight) ||
           previous.prompterReadingBand != next.prompterReadingBand ||
           previous.prompterMaxLineWidthPercent != next.prompterMaxLineWidthPercent ||
           numberDiffers(previous.prompterHorizontalMargin, next.prompterHorizontalMargin) ||
           numberDiffers(previous.prompterLetterSpacing, next.prompterLetterSpacing);
}

bool PrompterSettingsReactions::changesOutputDisplay(const AppSettings &previous, const AppSettings &next)
{
    return previous.alwaysShowChrome != next.alwaysShowChrome ||
           previous.floatingPrompterBackgroundOpacityPercent != next.floatingPrompterBackgroundOpacityPercent ||
           previous.floatingOutputBodyPassthrough != next.floatingOutputBodyPassthrough;
}

void PrompterSettingsReactions::onSettingsChanged(const AppSettings &previous, const AppSettings &next)
{
    if (previous.language != next.language)
        m_parts.output->sendLocale(next.language);
    if (changesTextLook(previous, next) && m_parts.follow)
        m_parts.follow->applyStyleChangeToFollow();
    if (changesOutputDisplay(previous, next))
        m_parts.output->pushDisplayState();
    // While listening keep-awake follows the setting.
    if (m_parts.state->recognitionState() == SpeechRecognitionState::listening)
        m_parts.keepAwake->setKeepScreenAwake(next.keepScreenOnWhileListening);
}
