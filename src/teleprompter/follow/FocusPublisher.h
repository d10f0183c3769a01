#pragma once
// Publishes the follow's focus through the focus providers: the committed focus follows
// the actor, the visual focus is what the screen shows, and a published focus also
// becomes the rendered focus and raises the visual-focus revision.
#include "alignment/VisualFocusState.h"
#include "core/Providers.h"
#include "teleprompter/follow/FollowOutcome.h"

#include <memory>

class FollowSession;

class FocusPublisher
{
public:
    // The container must outlive the session's disposal; nothing is published after it.
    FocusPublisher(ProviderContainer &container, std::shared_ptr<const FollowSession> session);

    VisualFocusState committedFocus() const;
    void setCommittedFocus(const VisualFocusState &focus);
    VisualFocusState visualFocus() const;
    // The visual focus moved by speech, without a new revision.
    void showSpeechFocus(const VisualFocusState &focus);
    // A new visual and rendered focus under a new revision.
    void publishVisualFocus(const VisualFocusState &state,
                            VisualFocusUpdateSource source = VisualFocusUpdateSource::resetOrScriptChange);
    void setHighlightsActivated(bool activated);
    // The speaker's language is US English (the predicted lead and decode steering differ).
    bool isEnglishSpeech() const;

private:
    ProviderContainer *m_container;
    std::shared_ptr<const FollowSession> m_session;
};
