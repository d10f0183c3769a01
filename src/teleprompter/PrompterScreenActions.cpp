/*
 * Carries out the prompter's small commands against the shared provider container, without keeping
 * state of its own. Changes go to the settings notifier or the voice follow controller; the
 * remaining functions only work out an answer from their arguments or from the current focus.
 */
#include "teleprompter/PrompterScreenActions.h"

#include "settings/AppSettings.h"
#include "settings/SettingsLabels.h"
#include "settings/SettingsStore.h"
#include "teleprompter/follow/FollowProviders.h"
#include "teleprompter/follow/SentenceBoundaries.h"
#include "teleprompter/follow/VoiceFollowController.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

void setPrompterFontSize(ProviderContainer &container, double size)
{
    // std::clamp lets NaN through, since every comparison with it is false, so it has to be
    // dropped here.
    if (std::isnan(size))
        return;
    // A size of 80 is stored as 72, and 10 as 16.
    container.notifier(settingsProvider)->setFontSize(std::clamp(size, minPrompterFontSize, maxPrompterFontSize));
}

void toggleMirrorFromPrompter(ProviderContainer &container)
{
    container.notifier(settingsProvider)->cycleTextMirrorMode();
}

void syncFromOutputCommand(ProviderContainer &container, qint64 charIndex)
{
    const std::optional<ScriptContent> prepared = container.read(preparedScriptProvider);
    if (!prepared)
        return;
    const qint64 target = sentenceStartBefore(prepared->rawText, charIndex);
    // The controller gets both the sentence start to move to and the index that was asked for.
    container.read(voiceFollowControllerProvider)->syncToCharIndex(target, charIndex);
}

DesktopEscapeAction desktopEscapeActionFor(bool controlsVisible)
{
    return controlsVisible ? DesktopEscapeAction::exit : DesktopEscapeAction::revealControls;
}

QString speechStatusLabel(const QString &speechLanguagePreference, const QString &effectiveSpeechLanguage)
{
    // The preference is brought to its canonical code before the comparison, so it is not compared
    // in its raw form.
    const QString mode = canonicalLanguageCode(speechLanguagePreference) == QLatin1String("system")
                             ? QCoreApplication::translate("TeleprompterScreen", "Auto Detection: ")
                             : QCoreApplication::translate("TeleprompterScreen", "Manual Setting: ");
    // The language named is the effective one in both modes, so automatic detection also shows a
    // concrete language.
    return mode + speechLanguageLabel(effectiveSpeechLanguage);
}

bool hasReadingProgress(ProviderContainer &container)
{
    const VisualFocusState focus = container.read(visualFocusProvider);
    // Either index is enough, so a partial result counts before anything is locked; an index of 0
    // counts as nothing read.
    return focus.lockedCharIndex > 0 || focus.partialEndIndex > 0;
}
