#pragma once
// A session's claim to be the prompting session on screen: published after its first frame,
// withdrawn when it exits, or after the next frame when it is disposed (a newer screen may have
// claimed it by then, and keeps it).
#include "core/FrameScheduler.h"
#include "core/ProviderContainerHandle.h"

#include <memory>

class PrompterOnScreenClaim
{
public:
    PrompterOnScreenClaim(ProviderContainerHandle container, std::shared_ptr<FrameScheduler> frames);

    const void *token() const { return m_token.get(); }
    // Failures are logged only.
    void publish();
    void withdraw();
    void withdrawAfterFrame();

private:
    ProviderContainerHandle m_container;
    std::shared_ptr<FrameScheduler> m_frames;
    std::shared_ptr<int> m_token = std::make_shared<int>(0);
};
