/*
 * Puts one session's token into the container's on-screen owner provider and takes it out again
 * when the session leaves. The token is the address of a small heap int held by the claim, so two
 * living claims never share one. publish() needs a living container, while both ways of
 * withdrawing first check whether it is gone.
 */
#include "teleprompter/session/PrompterOnScreenClaim.h"

#include "core/Log.h"
#include "core/StateError.h"
#include "teleprompter/session/PrompterOnScreenOwner.h"
#include "teleprompter/session/PromptingSessionLog.h"

PrompterOnScreenClaim::PrompterOnScreenClaim(ProviderContainerHandle container, std::shared_ptr<FrameScheduler> frames)
    : m_container(std::move(container)), m_frames(std::move(frames))
{
}

void PrompterOnScreenClaim::publish()
{
    try {
        publishPrompterOnScreenOwner(*m_container, m_token.get());
    } catch (...) {
        logWarning(QStringLiteral("Publish prompter session on-screen owner failed: ") +
                       errorText(std::current_exception()),
                   sessionSettingsTag);
    }
}

void PrompterOnScreenClaim::withdraw()
{
    ProviderContainer *container = m_container.get();
    if (!container)
        return;
    try {
        withdrawPrompterOnScreenOwner(*container, m_token.get());
    } catch (...) {
        logWarning(QStringLiteral("Publish prompter session on-screen owner failed: ") +
                       errorText(std::current_exception()),
                   sessionSettingsTag);
    }
}

void PrompterOnScreenClaim::withdrawAfterFrame()
{
    // The container may have gone first (a session kept by a pending exit); nothing of it is left to tidy.
    if (!m_container)
        return;
    // Holds the token and the handle instead of this, so the claim may be destroyed before the
    // frame. The held token also keeps its address from being reused by a newer claim, which the
    // comparison would take for this one.
    m_frames->addPostFrameCallback([token = m_token, handle = m_container](qint64) {
        if (ProviderContainer *still = handle.get())
            withdrawPrompterOnScreenOwner(*still, token.get());
    });
    m_frames->scheduleFrame();
}
