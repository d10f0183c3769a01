/*
 * Keeps callbacks under listener ids and port names; listeners and the method handler run
 * synchronously inside the host's call, while ports are only stored and handed out.
 */
#include "output/overlay/OverlayPlugins.h"

#include "core/AsyncSupport.h"

int OverlayWindowPlugin::addMessageListener(MessageListener listener)
{
    // Ids start at 1 and are not reused, so an old id can't remove a newer listener.
    const int id = m_nextId++;
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void OverlayWindowPlugin::removeMessageListener(int id)
{
    m_listeners.erase(id);
}

void OverlayWindowPlugin::deliverMessage(const QVariant &message)
{
    // A listener may remove itself while it runs.
    const auto listeners = m_listeners;
    // The map is ordered by id, so listeners run in order of registration. One removed by an
    // earlier listener is skipped; one added meanwhile waits for the next message.
    for (const auto &[id, listener] : listeners) {
        if (m_listeners.count(id))
            listener(message);
    }
}

void OverlayWindowPlugin::callMethod(const QString &method, const QVariantMap &arguments)
{
    if (m_methodHandler)
        m_methodHandler(method, arguments);
}

QFuture<bool> OverlayWindowPlugin::closeOverlay()
{
    ++m_closeCount;
    return readyFuture(true);
}

bool OverlayPortRegistry::registerPortWithName(const QString &name, Port port)
{
    // emplace leaves the port of a taken name in place; that name must be removed before another
    // port can have it.
    return m_ports.emplace(name, std::move(port)).second;
}

std::optional<OverlayPortRegistry::Port> OverlayPortRegistry::lookupPortByName(const QString &name) const
{
    const auto found = m_ports.find(name);
    if (found == m_ports.end())
        return std::nullopt;
    return found->second;
}

bool OverlayPortRegistry::removePortNameMapping(const QString &name)
{
    return m_ports.erase(name) > 0;
}
