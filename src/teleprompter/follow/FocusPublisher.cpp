/*
 * Reads and writes the focus state held in the container's providers and keeps no copy of it. The
 * committed focus is written alone, a speech advance writes the source and the visual focus, and a
 * publish writes the revision, source, visual and rendered focus in that order.
 */
#include "teleprompter/follow/FocusPublisher.h"

#include "core/Log.h"
#include "speech/session/RecognizerProviders.h"
#include "teleprompter/follow/FollowLogText.h"
#include "teleprompter/follow/FollowProviders.h"
#include "teleprompter/follow/FollowSession.h"

FocusPublisher::FocusPublisher(ProviderContainer &container, std::shared_ptr<const FollowSession> session)
    : m_container(&container), m_session(std::move(session))
{
}

VisualFocusState FocusPublisher::committedFocus() const
{
    return m_container->read(alignmentFocusProvider);
}

void FocusPublisher::setCommittedFocus(const VisualFocusState &focus)
{
    m_container->notifier(alignmentFocusProvider)->setState(focus);
}

VisualFocusState FocusPublisher::visualFocus() const
{
    return m_container->read(visualFocusProvider);
}

void FocusPublisher::showSpeechFocus(const VisualFocusState &focus)
{
    // The source goes first, so code that reacts to the focus change already finds speechAdvance.
    m_container->notifier(visualFocusSourceProvider)->setState(VisualFocusUpdateSource::speechAdvance);
    m_container->notifier(visualFocusProvider)->setState(focus);
}

void FocusPublisher::publishVisualFocus(const VisualFocusState &state, VisualFocusUpdateSource source)
{
    // The revision rises even when the state equals the one shown, so a repeated publish can still
    // be told apart.
    m_container->notifier(visualFocusRevisionProvider)->setState(m_container->read(visualFocusRevisionProvider) + 1);
    m_container->notifier(visualFocusSourceProvider)->setState(source);
    m_container->notifier(visualFocusProvider)->setState(state);
    m_container->notifier(renderedFocusProvider)->setState(state);
    m_container->read(renderedFocusNotifier)->setValue(state);
}

void FocusPublisher::setHighlightsActivated(bool activated)
{
    // Once the session is disposed the container is not touched; an unchanged value is neither
    // written nor logged.
    if (m_session->isDisposed() || m_container->read(highlightsActivatedProvider) == activated)
        return;
    m_container->notifier(highlightsActivatedProvider)->setState(activated);
    logDebug(QStringLiteral("[高亮激活] highlightsActivated=") + boolText(activated), teleprompterLogTag);
}

bool FocusPublisher::isEnglishSpeech() const
{
    // The match is exact, so another English tag such as en-GB does not count here.
    return m_container->read(effectiveSpeechLanguageProvider) == QLatin1String("en-US");
}
