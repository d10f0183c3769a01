/*
 * Creates a store for an endpoint and channel name and decides which live store answers that
 * channel's calls. Bindings enter a process-wide registry on construction and leave it in dispose,
 * which reassigns or clears the handler when needed. The registry has no lock, so all bindings
 * belong on one thread.
 */
#include "output/PrompterOutputViewChannel.h"

#include "core/ChannelCall.h"

#include <QHash>
#include <QList>

namespace {
// Per endpoint, per channel name: the live bindings in creation order.
QHash<BinaryMessenger *, QHash<QString, QList<PrompterOutputViewChannel *>>> &viewRegistry()
{
    static QHash<BinaryMessenger *, QHash<QString, QList<PrompterOutputViewChannel *>>> registry;
    return registry;
}
} // namespace

PrompterOutputViewChannel::PrompterOutputViewChannel(BinaryMessenger *messenger, UiEngine *engine,
                                                     const QString &channelName, PrompterOutputStore::IdSeed idSeed)
    : m_channel(channelName, messenger), m_messenger(messenger)
{
    // The store's callback gets its own copy of the channel instead of this, since other shared
    // owners may keep the store after the binding is gone.
    const MethodChannel channel = m_channel;
    m_store = std::make_shared<PrompterOutputStore>(
        [channel](const QString &method, const QVariant &arguments) {
            return invokeChannelMethod(channel, method, arguments);
        },
        engine, std::move(idSeed));
    viewRegistry()[messenger][channelName].append(this);
    m_channel.setMethodCallHandler(outputViewCallHandler(m_store));
}

PrompterOutputViewChannel::~PrompterOutputViewChannel()
{
    dispose();
}

void PrompterOutputViewChannel::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_store->disposeOutputStore();
    auto &registry = viewRegistry();
    auto endpoint = registry.find(m_messenger);
    if (endpoint == registry.end())
        return;
    auto list = endpoint->find(m_channel.name());
    if (list == endpoint->end())
        return;
    // Asked before the removal changes the list. With A, B and C bound, disposing B leaves C's
    // handler alone, while disposing C hands over to B.
    const bool wasLast = !list->isEmpty() && list->last() == this;
    list->removeAll(this);
    if (!wasLast)
        return;
    if (list->isEmpty()) {
        endpoint->erase(list);
        if (endpoint->isEmpty())
            registry.erase(endpoint);
        m_channel.setMethodCallHandler({});
    } else {
        m_channel.setMethodCallHandler(outputViewCallHandler(list->last()->store()));
    }
}

int PrompterOutputViewChannel::liveBindingCount(BinaryMessenger *messenger, const QString &channelName)
{
    const auto &registry = viewRegistry();
    // constFind and value add no empty entries, so asking does not change the registry.
    const auto endpoint = registry.constFind(messenger);
    return endpoint == registry.constEnd() ? 0 : int(endpoint->value(channelName).size());
}
