/*
 * Ties one output coordinator to the session: attach() builds it through the factory and
 * subscribes to the display state and the selected script, and their changes are pushed to it
 * until detach(). Sends made before attach() or after detach() do nothing, because m_output is
 * null then.
 */
#include "teleprompter/session/PrompterOutputLink.h"

#include "core/AsyncSupport.h"
#include "core/Log.h"
#include "library/ScriptProviders.h"
#include "teleprompter/session/PromptingSessionLog.h"

PrompterOutputLink::PrompterOutputLink(ProviderContainerHandle container, PrompterOutputCoordinatorFactory factory)
    : m_container(std::move(container)), m_factory(std::move(factory))
{
}

void PrompterOutputLink::attach(std::weak_ptr<TeleprompterSession> session, TeleprompterSessionHost &host,
                                const QString &locale)
{
    ProviderContainer &container = *m_container;
    m_output = m_factory(container, std::move(session), host);
    m_output->sendPrompterOutputLocale(locale);
    m_subscriptions.push_back(container.listen(
        prompterDisplayStateProvider,
        [this](const PrompterDisplayState &, const PrompterDisplayState &next) {
            if (m_output)
                m_output->pushPrompterStateToOutput(next);
        },
        true));
    m_subscriptions.push_back(container.listen(
        selectedScriptProvider, [this](const std::optional<OraScript> &previous, const std::optional<OraScript> &next) {
            // When next is set, the equal has_value() before it means previous is set too, so both
            // can be dereferenced. A change that leaves id, uuid and title alone sends nothing
            // from here.
            const bool same =
                previous.has_value() == next.has_value() &&
                (!next || (previous->id == next->id && previous->uuid == next->uuid && previous->title == next->title));
            if (!same)
                pushDisplayState();
        }));
}

void PrompterOutputLink::sendLocale(const QString &locale)
{
    if (m_output)
        m_output->sendPrompterOutputLocale(locale);
}

void PrompterOutputLink::pushDisplayState()
{
    if (m_output)
        m_output->pushPrompterStateToOutput(m_container->read(prompterDisplayStateProvider));
}

void PrompterOutputLink::detach()
{
    m_subscriptions.clear();
    // Emptied before closing, so a second detach() returns early and a locale sent meanwhile goes
    // nowhere.
    auto output = std::exchange(m_output, nullptr);
    if (!output)
        return;
    // Disposal does not wait for the close, and the callback captures nothing of this link, so it
    // may run after the link is gone.
    whenFinished(output->closePrompterOutput(), [](QFuture<void> closed) {
        if (auto failure = futureFailure(closed))
            logWarning(QStringLiteral("Close prompter output failed: ") + errorText(failure), sessionSettingsTag);
    });
    output->dispose();
}
