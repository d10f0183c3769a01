#pragma once
// The prompting session's side of the prompter output: the output coordinator made for the
// session's screen, kept told of the display state, the selected script and the language, and
// closed when the session leaves.
#include "core/ProviderContainerHandle.h"
#include "teleprompter/session/PromptingSessionServices.h"

#include <memory>
#include <vector>

class PrompterOutputLink
{
public:
    PrompterOutputLink(ProviderContainerHandle container, PrompterOutputCoordinatorFactory factory);
    PrompterOutputLink(const PrompterOutputLink &) = delete;
    PrompterOutputLink &operator=(const PrompterOutputLink &) = delete;

    // Makes the coordinator, sends it the locale and the display state, and keeps it told.
    void attach(std::weak_ptr<TeleprompterSession> session, TeleprompterSessionHost &host, const QString &locale);
    // Null before attach() and once detached.
    const std::shared_ptr<PrompterOutputCoordinator> &coordinator() const { return m_output; }
    void sendLocale(const QString &locale);
    // Sends the display state as it stands now.
    void pushDisplayState();
    // Stops telling it, closes the output (a failure is logged) and disposes the coordinator.
    void detach();

private:
    ProviderContainerHandle m_container;
    PrompterOutputCoordinatorFactory m_factory;
    std::shared_ptr<PrompterOutputCoordinator> m_output;
    std::vector<ProviderSubscription> m_subscriptions;
};
