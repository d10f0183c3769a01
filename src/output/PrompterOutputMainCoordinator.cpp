/*
 * Decides when the screen's state is sent to the output and routes what comes back. Updates are
 * stored in m_latest and sent either at once or from a post-frame callback, both through
 * sendOutputSnapshot(), which numbers each snapshot. Host statuses are decoded into m_status and
 * passed to listeners, and commands go to the screen's actions. After dispose() the entry points
 * do nothing, so late callbacks are harmless.
 */
#include "output/PrompterOutputMainCoordinator.h"

#include "core/AppLocalizations.h"
#include "core/Log.h"
#include "output/OutputStatusDecoding.h"

PrompterOutputMainCoordinator::PrompterOutputMainCoordinator(std::shared_ptr<PrompterOutputMainChannel> endpoint,
                                                             PrompterOutputActions actions,
                                                             ScheduleAfterFrame scheduleAfterFrame)
    : m_actions(std::move(actions)), m_client(std::move(endpoint)), m_scheduleAfterFrame(std::move(scheduleAfterFrame))
{
}

PrompterOutputMainCoordinator::~PrompterOutputMainCoordinator() = default;

std::shared_ptr<PrompterOutputMainCoordinator>
PrompterOutputMainCoordinator::create(BinaryMessenger *messenger, PrompterOutputActions actions,
                                      ScheduleAfterFrame scheduleAfterFrame)
{
    std::shared_ptr<PrompterOutputMainCoordinator> coordinator(new PrompterOutputMainCoordinator(
        PrompterOutputMainChannel::init(messenger), std::move(actions), std::move(scheduleAfterFrame)));
    // The coordinator's client holds the endpoint, which holds these handlers; a strong pointer in
    // them would close a cycle and keep all of them alive.
    std::weak_ptr<PrompterOutputMainCoordinator> weak = coordinator;
    const auto &endpoint = coordinator->m_client.endpoint();
    endpoint->setCommandHandler([weak](const PrompterOutputCommand &command) {
        const auto self = weak.lock();
        // With the coordinator gone, the command counts as done instead of failing.
        return self ? self->dispatchOutputCommand(command) : readyFuture();
    });
    endpoint->setStatusHandler([weak](const QVariantMap &map) {
        if (const auto self = weak.lock())
            self->applyOutputStatusMap(map);
    });
    return coordinator;
}

void PrompterOutputMainCoordinator::updateOutputFromPrompter(const OutputSnapshotSource &state,
                                                             const OutputSnapshotSettings &settings,
                                                             const QString &sessionId, const QString &title)
{
    if (m_disposed)
        return;
    // Stored before the key is compared, so a callback that is already scheduled sends this state,
    // not the one that scheduled it.
    m_latest = Latest{state, settings, sessionId, title};
    PrompterOutputConfigKey key = buildOutputConfigKey(state, settings, sessionId, title);
    // Same key: three such updates within one frame schedule one callback and send one snapshot,
    // built from the third. The first update has no key to match and is sent at once.
    if (m_lastConfigKey && *m_lastConfigKey == key) {
        m_pending = true;
        if (!m_frameScheduled) {
            m_frameScheduled = true;
            std::weak_ptr<PrompterOutputMainCoordinator> weak = weak_from_this();
            m_scheduleAfterFrame([weak] {
                if (const auto self = weak.lock())
                    self->flush();
            });
        }
        return;
    }
    m_lastConfigKey = std::move(key);
    // The snapshot sent now covers any waiting change. A callback already scheduled still fires,
    // but finds nothing pending.
    m_pending = false;
    sendOutputSnapshot();
}

void PrompterOutputMainCoordinator::flush()
{
    // Cleared before the checks so that the next update can schedule a callback again; left set,
    // it would block all later ones.
    m_frameScheduled = false;
    if (m_disposed)
        return;
    if (std::exchange(m_pending, false))
        sendOutputSnapshot();
}

void PrompterOutputMainCoordinator::sendOutputSnapshot()
{
    // A request that comes before the first update has nothing to show and uses up no sequence
    // number; the first snapshot sent is number 1.
    if (m_disposed || !m_latest)
        return;
    ++m_sequence;
    const PrompterOutputSnapshot snapshot =
        buildOutputSnapshot(m_latest->state, m_latest->sessionId, m_latest->title, m_sequence, m_latest->settings);
    logDebug(QStringLiteral("coordinator sending snapshot seq=") + QString::number(m_sequence));
    // A lost snapshot is repaired by the host's next snapshot request.
    ignoringErrors(m_client.sendSnapshotCall(snapshot));
}

void PrompterOutputMainCoordinator::applyOutputStatusMap(const QVariantMap &map)
{
    if (m_disposed)
        return;
    if (isSnapshotRequestStatus(map)) {
        // The reply already carries the latest state, so the waiting frame need not send it again.
        m_pending = false;
        sendOutputSnapshot();
        return;
    }
    m_status = decodeOutputStatus(m_status, map);
    // Listeners may add or remove others while being called, so the loop runs over a copy. One
    // removed meanwhile is skipped, and one added waits for the next status.
    const auto listeners = m_statusListeners;
    for (const auto &[id, listener] : listeners)
        if (m_statusListeners.count(id))
            listener(m_status);
}

QFuture<void> PrompterOutputMainCoordinator::dispatchOutputCommand(const PrompterOutputCommand &command)
{
    if (m_disposed)
        return readyFuture();
    // The leading :: picks the free function; without it the member of the same name would hide
    // it.
    return ::dispatchOutputCommand(m_actions, m_client, command);
}

void PrompterOutputMainCoordinator::sendPrompterOutputLocale(const QString &appLanguage)
{
    if (m_disposed)
        return;
    ignoringErrors(m_client.sendLocaleCall(localeForAppLanguage(appLanguage)));
}

int PrompterOutputMainCoordinator::addStatusListener(StatusListener listener)
{
    if (m_disposed)
        return 0;
    const int id = m_nextListenerId++;
    m_statusListeners.emplace(id, std::move(listener));
    return id;
}

void PrompterOutputMainCoordinator::removeStatusListener(int id)
{
    m_statusListeners.erase(id);
}

void PrompterOutputMainCoordinator::dispose()
{
    if (std::exchange(m_disposed, true))
        return;
    m_pending = false;
    const auto &endpoint = m_client.endpoint();
    endpoint->setCommandHandler({});
    endpoint->setStatusHandler({});
    endpoint->dispose();
    m_statusListeners.clear();
}

PrompterOutputMainCoordinator::ScheduleAfterFrame scheduleAfterFrameOn(std::shared_ptr<FrameScheduler> frames)
{
    // The returned function shares ownership of the scheduler, keeping it alive as long as the
    // function exists. The callback's time argument is dropped.
    return [frames](std::function<void()> callback) {
        frames->addPostFrameCallback([callback = std::move(callback)](qint64) { callback(); });
    };
}
